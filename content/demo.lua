-- Corvalis QMX Art Party #01: the invitation.
--
-- Three acts on the soundtrack's section changes, where the intro's background changes too:
--   opening (grey, to sample 674 000): fade in from black, the party's name as jackpot text
--     settling on the beat over a turning sunburst and a background ribbon;
--   middle (white, to 6 351 500): cartoon look, black outlines: ribbons of every preset, the
--     spiral, the grape cluster under glow, cube chains on the beat, motion blur, wipes and
--     ripples between render targets, camera moves on curves and the invitation as scroll text;
--   closing (black, to the stop at 7 341 780): extruded credits under glow, fading out.
--
-- Timing comes from the soundtrack's tempo table (Tempo, generated with the music and compiled
-- in front of this file): beat b starts at sample Tempo.origin + b * Tempo.beat; the middle
-- act starts on beat 32 and the closing one on beat 304.
--
-- Every object is made here, while loading (each effect advances the loading bar). frame() only
-- sets numbers into them and draws: no tables, strings, closures or vectors are created per
-- frame.

if not Tempo then
  -- Run from source (corvalis-render --script content/demo.lua from build/): the tempo table
  -- luac puts in front of the compiled script is next to the data.
  local chunk = loadfile("generated-script/tempo.lua")
  if not chunk then
    error("no tempo table: build the data (generated-script/tempo.lua) or run data/demo.luac")
  end
  chunk()
end

local V = LuaWrapper.Vector3Df
local sin, cos, floor, min, max, abs = math.sin, math.cos, math.floor, math.min, math.max, math.abs
local ORIGIN, BEAT = Tempo.origin, Tempo.beat
local MIDDLE, CLOSING = Tempo.middleFirstBeat, Tempo.closingFirstBeat
local STOP_BEAT = (Tempo.stop - ORIGIN) / BEAT

local factory = EffectFactory()

-- Colours ------------------------------------------------------------------------------------
local function scheme(...)
  local s = ColorScheme()
  for _, c in ipairs({...}) do
    s:push(V(c[1], c[2], c[3]))
  end
  return s
end
local candy = scheme({1, 0.45, 0.05}, {0.95, 0.12, 0.25}, {0.1, 0.45, 1}, {1, 0.85, 0.1})
local cool = scheme({0.1, 0.75, 0.8}, {0.35, 0.2, 0.85}, {0.15, 0.5, 1}, {0.95, 0.95, 1})
local soft = scheme({0.82, 0.82, 0.86}, {0.95, 0.95, 0.97}, {0.7, 0.72, 0.8}, {0.9, 0.9, 0.92})
local cubeColours = scheme({1, 0.45, 0.05}, {0.1, 0.1, 0.1}, {0.1, 0.45, 1}, {1, 0.85, 0.1}, {0.95, 0.12, 0.25})

local black, white = V(0, 0, 0), V(1, 1, 1)

-- Cameras ------------------------------------------------------------------------------------
local camera = factory:create("Camera")   -- the moving one
local eye, look = V(0, 0, 12), V(0, 0, 0)
local textCamera = factory:create("Camera") -- steady, for text that must be read
local textEye = V(0, 0, 10)
textCamera:set("eye", textEye)
textCamera:set("target", V(0, 0, 0))

-- Layers -------------------------------------------------------------------------------------
local fade = factory:create("ColorLayer")
local sunburst = factory:create("Layer", "textures/sunburst.png")
sunburst:set("size", V(60, 60, 1))
sunburst:set("position", V(0, 0, -25))
local logo = factory:create("Layer", "textures/logo.png")
logo:set("size", V(8, 4, 1))
local logoPosition = V(0, 0, 0)
local vignette = factory:create("Layer", "textures/vignette.png")
vignette:set("position", V(0.5, 0.5, 0))
vignette:set("scale", V(800 / 256, 600 / 256, 1))
local halftone = factory:create("Layer", "textures/halftone.png")
halftone:set("position", V(0.5, 0.12, 0))
halftone:set("scale", V(800 / 256, 0.25 * 600 / 256, 1))
local halftoneAlpha = 0.35
local night = factory:create("Layer", "textures/night.png")
night:set("size", V(60, 60, 1))
night:set("position", V(0, 0, -20))
halftone:set("alpha", halftoneAlpha)

-- Text ---------------------------------------------------------------------------------------
local titleFont = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.3)
local creditFont = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.6)

local function text(font, s, x, y, z, r, g, b)
  local t = factory:create("Text")
  t:set("font", font:get("this"))
  t:set("text", s)
  t:set("position", V(x, y, z))
  t:set("color", V(r, g, b))
  return t
end

local titleTop = text(titleFont, "CORVALIS QMX", 0, 0.9, 0, 1, 0.55, 0.1)
local titleBottom = text(titleFont, "ART PARTY #01", 0, -0.9, 0, 1, 1, 1)

-- The invitation, in three scroll passes (estimated width: 0.72 font units a character).
local invitation = {
  {s = "CORVALIS QMX ART PARTY #01  *  16 TO 18 MARCH 2007  *"},
  {s = "QMX HALL, CORVALIS  *  COMPETITIONS: DEMO, 64K, 4K, MUSIC, GRAPHICS, WILD  *"},
  {s = "REGISTER BEFORE 11 MARCH ON CORVALIS-QMX.EXAMPLE  *  SEE YOU THERE!"},
}
for _, line in ipairs(invitation) do
  line.effect = text(titleFont, line.s, 0, -2.6, 0, 0.05, 0.05, 0.05)
  line.width = 0.72 * #line.s
end
local scroll1, scroll2, scroll3 = invitation[1], invitation[2], invitation[3]

local credits = {
  text(creditFont, "CORVALIS QMX", 0, -0.3, 0, 1, 0.55, 0.1),
  text(creditFont, "MUSIC  TARNOK", 0, -0.3, 0, 0.3, 0.7, 1),
  text(creditFont, "CODE  THE CORVALIS CREW", 0, -0.3, 0, 1, 0.85, 0.1),
  text(creditFont, "SEE YOU AT THE PARTY", 0, -0.3, 0, 1, 1, 1),
}
local creditSpin = LuaWrapper.Quaternionf()
local creditAxis = V(0, 1, 0)

-- Ribbons: presets 0 to 7 and the spiral (100), spread over the four paths ----------------------
local function ribbon(geo, path, colours, speed)
  local r = factory:create("Ribbon")
  r:set("color", colours)
  r:set("geo", geo)
  r:set("path", path)
  if speed then r:set("speed", speed) end
  return r
end
local ribbons = {
  [0] = ribbon(0, 1, candy),
  ribbon(1, 2, cool),
  ribbon(2, 0, candy),
  ribbon(3, 1, candy),
  ribbon(4, 3, soft, 12),
  ribbon(5, 2, cool),
  ribbon(6, 3, candy),
  ribbon(7, 0, cool),
}
local spiral = ribbon(100, 1, candy)

-- Clusters -----------------------------------------------------------------------------------
local grapes = factory:create("Grappe")
local cubes = factory:create("Grappe2")
cubes:set("color", cubeColours)
local cubePosition = V(0, 0, 0)

-- Post effects and transitions (half-size targets: they are copied to the whole screen) -----
local glow = factory:create("Glow")
local blur = factory:create("MotionBlur", 512, 512)
local targetA = factory:create("OffscreenRender", 512, 512)
local targetB = factory:create("OffscreenRender", 512, 512)
local textureA, textureB = targetA:get("texture"), targetB:get("texture")
local wipe = factory:create("Shader", "shaders/screen.vs", "shaders/wipe.ps")
local ripple = factory:create("Shader", "shaders/screen.vs", "shaders/ripple.ps")
local wipeQuad = factory:create("Transition")
wipeQuad:set("shader", wipe:get("this"))
local rippleQuad = factory:create("Transition")
rippleQuad:set("shader", ripple:get("this"))

-- Helpers ------------------------------------------------------------------------------------
local function clamp01(x)
  if x < 0 then return 0 elseif x > 1 then return 1 end
  return x
end
local function smooth(a, b, x)
  x = clamp01((x - a) / (b - a))
  return x * x * (3 - 2 * x)
end
-- 1 on the beat, falling to 0 over the beat.
local function pulse(b)
  local f = b - floor(b)
  return (1 - f) * (1 - f)
end

-- The camera on a slow Lissajous curve around the origin.
local function orbit(b, radius, height, speed)
  local a = b * speed
  eye:Set(radius * sin(a), height * sin(a * 0.7) + 1, radius * cos(a))
  camera:set("eye", eye)
  camera:set("target", look)
end

local function showRibbons(context, first, last)
  for i = first, last do
    ribbons[i]:display(context)
  end
end

local function scroll(context, line, startBeat, b)
  -- From its start the line scrolls in from the right at a constant speed.
  local travelled = (b - startBeat) * BEAT / Tempo.rate * 3.6 - 4
  line.effect:display(context, "scroll", 0, travelled / line.width)
end

-- Scenes of the middle act; each draws with the camera already set -------------------------
local function sceneRibbons(context, b, first, last)
  showRibbons(context, first, last)
end

local function sceneGrapes(context, b)
  grapes:display(context)
end

local function sceneCubes(context, b)
  -- The chains show on the first half of every beat, at a new place on each one.
  if b - floor(b) < 0.5 then
    local n = floor(b) % 4
    cubePosition:Set((n % 2) * 4 - 2, floor(n / 2) * 2.5 - 1.25, 0)
    cubes:set("position", cubePosition)
    cubes:display(context)
  end
end

local function sceneLogo(context, b)
  logoPosition:Set(0, 0.3 * sin(b * 0.5), 0)
  logo:set("position", logoPosition)
  logo:display(context)
end

-- Draws scene n (1 ribbons, 2 grapes and cubes, 3 logo and spiral) with its own camera.
local function scene(context, n, b)
  if n == 1 then
    orbit(b, 14, 3, 0.05)
    camera:display(context)
    sceneRibbons(context, b, 5, 7)
  elseif n == 2 then
    orbit(b, 8, 2, -0.08)
    look:Set(0, 1.5, 0)
    camera:display(context)
    look:Set(0, 0, 0)
    sceneGrapes(context, b)
    sceneCubes(context, b)
  else
    orbit(b * 0.3, 9, 1, 0.1)
    camera:display(context)
    sceneLogo(context, b)
    spiral:display(context)
  end
end

-- Two scenes into the targets, then one of the shader transitions over the whole screen.
local function transition(context, from, to, b, progress, useRipple, time)
  targetA:action("enable", white)
  scene(context, from, b)
  targetA:action("disable")
  targetB:action("enable", white)
  scene(context, to, b)
  targetB:action("disable")
  if useRipple then
    ripple:action("enable")
    ripple:set("uniform", "progress", "float", progress)
    ripple:set("uniform", "time", "float", time)
    ripple:set("uniform", "amount", "float", 1)
    rippleQuad:set("texture", "from", textureA)
    rippleQuad:set("texture", "to", textureB)
    rippleQuad:display(context)
    ripple:action("disable")
  else
    wipe:action("enable")
    wipe:set("uniform", "progress", "float", progress)
    wipeQuad:set("texture", "from", textureA)
    wipeQuad:set("texture", "to", textureB)
    wipeQuad:display(context)
    wipe:action("disable")
  end
end

-- Opening ------------------------------------------------------------------------------------
local sunburstAngle = 0
local function opening(context, b, seconds)
  -- A slow dolly in; from beat 16 the view bounces on the beat.
  local bounce = 0
  if b > 16 then bounce = 0.4 * pulse(b) end
  eye:Set(2.5 * sin(b * 0.05), 0.6 + 0.4 * sin(b * 0.08), 12 - b * 0.06 + bounce)
  camera:set("eye", eye)
  camera:set("target", look)
  camera:display(context)
  sunburst:display(context)

  -- The name spins in and settles: the top line on beat 8, the bottom one on beat 16.
  titleTop:display(context, "jackpot", 0, -3 * (1 - smooth(-1, 8, b)))
  titleBottom:display(context, "jackpot", 0, -3 * (1 - smooth(6, 16, b)))

  vignette:set("alpha", 0.6)
  vignette:display(context, "2D")
  -- In from black over the first two bars. The change to white is the intro's own: a cut on
  -- the downbeat, with the drums.
  local dark = 1 - smooth(0, 8, b)
  if dark > 0 then
    fade:set("alpha", dark)
    fade:display(context, black)
  end
end

-- Middle: 68 bars, counted from its first beat ------------------------------------------------
local function middle(context, b, seconds)
  local lb = b - MIDDLE
  local bar = floor(lb / 4)

  if bar < 8 then
    -- Ribbons of presets 0 to 2 swirling around a camera on a curve.
    orbit(lb, 15, 4, 0.04)
    camera:display(context)
    showRibbons(context, 0, 2)
    sceneCubes(context, b)
  elseif bar < 16 then
    -- The grape cluster swaying under glow; the invitation's first line.
    orbit(lb, 9, 1.5, 0.06)
    look:Set(0, 2, 0)
    glow:set("enable")
    camera:display(context)
    grapes:display(context)
    glow:set("disable")
    glow:display(context, 3, 0.06, 0.5 + 0.3 * pulse(b))
    camera:display(context)
    grapes:display(context)
    look:Set(0, 0, 0)
    textCamera:display(context)
    scroll(context, scroll1, MIDDLE + 32, b)
  elseif bar < 24 then
    -- Cube chains on the beat among ribbons of presets 3 and 4 and the spiral.
    orbit(lb, 13, 3, -0.05)
    camera:display(context)
    showRibbons(context, 3, 4)
    spiral:display(context)
    sceneCubes(context, b)
  elseif bar < 32 then
    -- Render-target transitions: a wipe every two bars, then back with a ripple.
    local phase = (lb - 96) % 16
    local progress = smooth(0, 4, phase % 8)
    local from, to = 1, 2
    if phase >= 8 then from, to = 2, 3 end
    if progress >= 1 then
      scene(context, to, b)
    else
      transition(context, from, to, b, progress, phase >= 8, seconds)
    end
  elseif bar < 40 then
    -- The invitation's second line over the logo, the spiral and preset 7.
    orbit(lb, 12, 2, 0.03)
    camera:display(context)
    spiral:display(context)
    ribbons[7]:display(context)
    textCamera:display(context)
    sceneLogo(context, b)
    scroll(context, scroll2, MIDDLE + 128, b)
  elseif bar < 48 then
    -- Breakdown: the logo and the title fly past fast under motion blur, ribbons stay sharp.
    orbit(lb, 10, 2, 0.25)
    camera:display(context)
    showRibbons(context, 0, 1)
    blur:action("enable", 0.85)
    camera:display(context)
    sceneLogo(context, b)
    titleTop:display(context)
    blur:action("disable")
    blur:display(context)
  elseif bar < 60 then
    -- Everything: ribbons changing every two bars, cubes on the beat, and a ripple from the
    -- ribbons into the logo every four bars. (No glow here: it costs the most, and the grapes
    -- and the credits have it.)
    local sub = (lb - 192) % 16
    if sub >= 12 then
      transition(context, 1, 3, b, smooth(12, 15, sub), true, seconds)
    else
      orbit(lb, 12, 3, 0.05)
      camera:display(context)
      local first = floor(lb / 8) % 4 * 2
      showRibbons(context, first, first + 1)
      sceneCubes(context, b)
    end
  else
    -- The call to register and the logo in blur, up to the cut to black.
    orbit(lb, 11, 2, 0.15)
    camera:display(context)
    showRibbons(context, 5, 6)
    spiral:display(context)
    blur:action("enable", 0.8)
    textCamera:display(context)
    sceneLogo(context, b)
    blur:action("disable")
    blur:display(context)
    textCamera:display(context)
    scroll(context, scroll3, MIDDLE + 240, b)
  end
  halftone:display(context, "2D")
end

-- Closing: a bar of black as the drums stop, then one credit every two bars, turning slowly,
-- under glow; out to black by the stop --------------------------------------------------------
local function closing(context, b, seconds)
  local lb = b - CLOSING - 4
  if lb < 0 then
    return
  end
  local n = min(floor(lb / 8) + 1, #credits)
  local local8 = lb - (n - 1) * 8
  local credit = credits[n]
  creditSpin:SetAxisAngle(creditAxis, 0.2 * sin(local8 * 0.35))
  credit:set("orientation", creditSpin)
  textEye:Set(0, 0, 17 - 0.2 * local8)
  textCamera:set("eye", textEye)
  -- The glow's target starts white: the night backdrop first, so only the letters glow.
  glow:set("enable")
  textCamera:display(context)
  night:display(context)
  credit:display(context)
  glow:set("disable")
  glow:display(context, 3, 0.06, 0.7)
  textCamera:display(context)
  credit:display(context)
  textEye:Set(0, 0, 10)
  textCamera:set("eye", textEye)

  local dark = smooth(STOP_BEAT - 6, STOP_BEAT - 1, b)
  if dark > 0 then
    fade:set("alpha", dark)
    fade:display(context, black)
  end
end

-- The first frame that has a frame time draws every scene once, under the opening's black:
-- effects build their meshes and the GL driver compiles its variants here, not in the middle
-- of the show.
local warm = false
local warmBeats = {MIDDLE + 1, MIDDLE + 36, MIDDLE + 65, MIDDLE + 97, MIDDLE + 98, MIDDLE + 106,
                   MIDDLE + 133, MIDDLE + 161, MIDDLE + 193, MIDDLE + 238, MIDDLE + 245,
                   CLOSING + 5}
local allRibbons = {ribbons[0], ribbons[1], ribbons[2], ribbons[3], ribbons[4], ribbons[5],
                    ribbons[6], ribbons[7], spiral}
local ribbonSpeeds = {20, 20, 20, 20, 12, 20, 20, 20, 20}
local function warmUp(context)
  local delta = context:getDeltaTime()
  if delta <= 0 then
    return
  end
  -- Each ribbon's spine only grows, doubling its storage as it goes: one leap of 4 100 points
  -- now leaves room for the whole show (at most 20 points a second), so it never grows again.
  for i = 1, #allRibbons do
    allRibbons[i]:set("speed", 4100 / delta)
    allRibbons[i]:display(context)
    allRibbons[i]:set("speed", ribbonSpeeds[i])
  end
  for i = 1, #warmBeats do
    local b = warmBeats[i]
    if b < CLOSING then
      middle(context, b, 0)
    else
      closing(context, b, 0)
    end
  end
  warm = true
end

function frame(context)
  if not warm then
    warmUp(context)
  end
  local b = (context:getElapsedSamples() - ORIGIN) / BEAT
  local seconds = context:getElapsedTime()
  if b < MIDDLE then
    opening(context, b, seconds)
  elseif b < CLOSING then
    middle(context, b, seconds)
  else
    closing(context, b, seconds)
  end
end
