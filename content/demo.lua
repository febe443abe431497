-- Corvalis QMX Art Party #01: the invitation.
--
-- The shots, their beats and bars, subjects, cameras and palettes are listed in
-- docs/storyboard.md; this file follows it. Three acts on the soundtrack's section changes, where
-- the intro's background changes too:
--   opening (grey, to sample 674 000): in from black, the party's name settling on a dark plate
--     over a turning sunburst, a build-up bar flashing into the white act;
--   middle (white, to 6 351 500): cartoon look, black outlines: visual shots (ribbons, the grape
--     cluster under glow, cube chains on the beat, render-target transitions, the logo under
--     motion blur) alternating with fact cards, each fact whole and steady on a white card;
--   closing (black, to the stop at 7 341 780): the credits one at a time under glow, fading out.
--
-- Timing comes from the soundtrack's tempo table (Tempo, generated with the music and compiled
-- in front of this file): beat b starts at sample Tempo.origin + b * Tempo.beat; the middle
-- act starts on beat 32 and the closing one on beat 304.
--
-- Every object is made here, while loading (each effect advances the loading bar). frame() only
-- sets numbers into them and draws: no tables, strings, closures or vectors are created per
-- frame.

-- The invitation's facts and the credits: every line below is shown whole and steady for
-- seconds, and scripts/check-legible.sh reads each one back from the rendered frames. SiteHost
-- is the host the launcher links to (the program sets it: CORVALIS_SITE_HOST or the default).
local FACTS = {
  name = {"CORVALIS QMX", "ART PARTY #01"},
  dates = {"16 TO 18 MARCH 2007"},
  place = {"QMX HALL, CORVALIS"},
  competitions = {"DEMO", "64K", "4K", "MUSIC", "GRAPHICS", "WILD"},
  deadline = {"REGISTER BEFORE", "11 MARCH 2007"},
  site = {string.upper(SiteHost or "")},
}
local CREDITS = {
  "CORVALIS QMX",
  "MUSIC  TARNOK",
  "CODE  CORVALIS CREW",
  "SEE YOU AT THE PARTY",
}
if FACTS.site[1] == "" then
  error("no SiteHost: the program sets it before running the script")
end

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
local textCamera = factory:create("Camera") -- steady, for what must be read
local textEye, textTarget = V(0, 0, 10), V(0, 0, 0)

-- Layers -------------------------------------------------------------------------------------
local fade = factory:create("ColorLayer")
-- Pale tan rays, 35 % opaque at most: drawn as geometry, they cost a fraction of a textured quad
-- over the whole screen.
local sunburst = factory:create("Sunburst")
sunburst:set("rays", 16)
sunburst:set("color", V(1, 0.82, 0.55))
sunburst:set("alpha", 0.35)
sunburst:set("rotation", math.pi / 16)
sunburst:set("size", V(60, 60, 1))
sunburst:set("position", V(0, 0, -25))
local logo = factory:create("Layer", "textures/logo.png")
logo:set("size", V(8, 4, 1))
local logoPosition = V(0, 0, 0)
-- Black towards the screen's edges, clear in the middle: drawn as rings of geometry, nothing
-- over the middle and nothing textured.
local vignette = factory:create("ColorLayer")
vignette:set("edges", 0.55, 1.15)
local halftone = factory:create("Layer", "textures/halftone.png")
halftone:set("position", V(0.5, 0.1, 0))
halftone:set("scale", V(800 / 256, 0.2 * 600 / 256, 1))
halftone:set("alpha", 0.35)
local night = factory:create("Layer", "textures/night.png")
night:set("size", V(60, 60, 1))
night:set("position", V(0, 0, -20))
-- The panels behind text: the white act's card and the opening's dark plate.
local card = factory:create("Layer", "textures/card.png")
local plate = factory:create("Layer", "textures/plate.png")
local panelSize, panelScale, panelPosition = V(1, 1, 1), V(1, 1, 1), V(0, 0, -0.6)

-- Text ---------------------------------------------------------------------------------------
-- Shallow extrusion for text that is read face on; the credits are a little deeper.
local factFont = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.12)
local creditFont = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.3)

-- Advance widths of DejaVu Sans Bold in em units, near enough to size a card (the text itself is
-- centred by the font's own metrics).
local function estimateWidth(s)
  local w = 0
  for i = 1, #s do
    local c = s:sub(i, i)
    if c == " " then w = w + 0.35
    elseif c == "I" or c == "J" then w = w + 0.38
    elseif c == "M" or c == "W" then w = w + 1.0
    elseif c:match("%d") then w = w + 0.7
    elseif c:match("%p") then w = w + 0.42
    else w = w + 0.78 end
  end
  return w
end

-- Jackpot text: character i of a line turns with the phase p + 0.05 i. The reels spin while
-- that is far below -1 and stand flat and still between -1 and 0, so a line of n characters
-- (n up to 21) rests at -0.05 (n - 1), its last character at 0.
local function stillPhase(s)
  return max(-1, -0.05 * (#s - 1))
end
-- The phase of a line landing on landBeat: spinning from a beat before, settling on the beat.
local function landing(b, landBeat, still)
  local x = (b - landBeat + 1)
  if x >= 1 then return still end
  if x <= 0 then return still - 3 end
  return still - 3 * (1 - x) * (1 - x) * (1 - x)
end

local function text(font, s, x, y, z, r, g, b)
  local t = factory:create("Text")
  t:set("font", font:get("this"))
  t:set("text", s)
  t:set("position", V(x, y, z))
  t:set("color", V(r, g, b))
  return t
end

-- A card: lines of text centred one under the other on a panel, seen by the steady text camera
-- from a distance that fits the panel in the title-safe area. Each line lands on its own beat.
-- spec: {lines = {{s, r, g, b}, ...}, panel = card or plate}
local LINE_GAP = 1.4
local function makeCard(spec)
  local n = #spec.lines
  local widest = 0
  for i = 1, n do
    widest = max(widest, estimateWidth(spec.lines[i][1]))
  end
  local c = {panel = spec.panel, texts = {}, still = {}}
  for i = 1, n do
    local line = spec.lines[i]
    -- Glyphs sit on their baseline: a line's middle is half a cap height above it.
    local y = (n + 1) * 0.5 * LINE_GAP - i * LINE_GAP - 0.36
    c.texts[i] = text(factFont, line[1], 0, y, 0, line[2], line[3], line[4])
    c.still[i] = stillPhase(line[1])
  end
  c.panelX = widest * 1.05 + 1.8
  c.panelY = max(n * LINE_GAP + 1.0, c.panelX * 0.28)
  -- The panel within 84 % of a 4:3 frame's width and 64 % of its height (the title-safe area is
  -- 90 %), raised a little above the middle so the halftone border stays clear of it.
  c.distance = max(9, c.panelX / (0.84 * 1.105), c.panelY / (0.64 * 0.828))
  c.raise = 0.04 * 0.828 * c.distance
  return c
end

local ORANGE = {1, 0.45, 0.05}
local INK = {0.05, 0.05, 0.07}
local function line(s, colour)
  return {s, colour[1], colour[2], colour[3]}
end
local function joinWords(words, first, last)
  return table.concat(words, "  ", first, last)
end

local nameCard = makeCard({panel = plate, lines = {
  line(FACTS.name[1], {1, 0.55, 0.1}), line(FACTS.name[2], {1, 1, 1})}})
local datesCard = makeCard({panel = card, lines = {
  line("THE PARTY", ORANGE), line(FACTS.dates[1], INK)}})
local placeCard = makeCard({panel = card, lines = {
  line("THE PLACE", ORANGE), line(FACTS.place[1], INK)}})
local competitionsCard = makeCard({panel = card, lines = {
  line("COMPETITIONS", ORANGE), line(joinWords(FACTS.competitions, 1, 3), INK),
  line(joinWords(FACTS.competitions, 4, 6), INK)}})
local deadlineCard = makeCard({panel = card, lines = {
  line(FACTS.deadline[1], ORANGE), line(FACTS.deadline[2], INK)}})
local siteCard = makeCard({panel = card, lines = {
  line("ALL ABOUT IT ON", ORANGE), line(FACTS.site[1], INK)}})
local recapCard = makeCard({panel = card, lines = {
  line(FACTS.dates[1], INK), line(FACTS.place[1], INK), line(FACTS.site[1], ORANGE)}})


-- 1 on the beat, falling to 0 over the beat.
local function pulse(b)
  local f = b - floor(b)
  return (1 - f) * (1 - f)
end
-- 1 on the beat, gone by the quarter beat: a flash.
local function flash(b)
  local f = max(0, 1 - 4 * (b - floor(b)))
  return f * f
end

-- Draws a card whose first line lands on firstBeat, the others one beat apart; the panel pops
-- in on firstBeat - 1. push (0 to 1.2) moves the camera through the card: past 1 it is gone.
local function showCard(context, c, b, firstBeat, push)
  if b < firstBeat - 1 then return end
  local z = c.distance * (1 - (push or 0))
  textEye:Set(0, -c.raise, z)
  textTarget:Set(0, -c.raise, z - c.distance)
  textCamera:set("eye", textEye)
  textCamera:set("target", textTarget)
  textCamera:display(context)
  local pop = 1
  if b < firstBeat then pop = 1 + 0.06 * pulse(b) end
  panelSize:Set(c.panelX / 0.953, c.panelY / 0.906, 1)
  panelScale:Set(pop, pop, 1)
  c.panel:set("size", panelSize)
  c.panel:set("scale", panelScale)
  c.panel:set("position", panelPosition)
  c.panel:display(context)
  for i = 1, #c.texts do
    local land = firstBeat + i - 1
    if b >= land - 1 then
      c.texts[i]:display(context, "jackpot", 0, landing(b, land, c.still[i]))
    end
  end
end

-- Credits: one line at a time, large, steady once landed.
local credits, creditWidths, creditStill = {}, {}, {}
for i = 1, #CREDITS do
  credits[i] = text(creditFont, CREDITS[i], 0, -0.36, 0, 1, 1, 1)
  creditWidths[i] = estimateWidth(CREDITS[i])
  creditStill[i] = stillPhase(CREDITS[i])
end
credits[1]:set("color", V(1, 0.55, 0.1))
credits[2]:set("color", V(0.35, 0.75, 1))
credits[3]:set("color", V(1, 0.85, 0.1))

-- Ribbons: presets 0 to 7 and the spiral (100) ---------------------------------------------
-- Each ribbon's own position along its path is followed here (it advances by the frame's delta
-- at every display), so a camera can aim at a ribbon on a Lissajous path.
local delta = 0
local function ribbon(geo, path, colours, speed, length)
  local r = factory:create("Ribbon")
  r:set("color", colours)
  r:set("geo", geo)
  r:set("path", path)
  speed = speed or 20
  r:set("speed", speed)
  -- The random walk roams a sphere of radius 5: a camera framing it stands further back.
  local reach = 0
  if path == 0 then reach = 4 end
  return {effect = r, path = path, speed = speed, scroll = 0, middle = length * 0.5, reach = reach}
end
local ribbons = {
  [0] = ribbon(0, 1, candy, 20, 15),
  ribbon(1, 1, cool, 16, 25),
  ribbon(2, 1, candy, 13, 25),
  ribbon(3, 1, candy, 20, 45),
  ribbon(4, 3, soft, 12, 20),
  ribbon(5, 1, cool, 17, 15),
  ribbon(6, 3, candy, 20, 10),
  ribbon(7, 0, cool, 20, 20),
}
local spiral = ribbon(100, 3, candy, 20, 20)

local function drawRibbon(context, r)
  r.scroll = r.scroll + min(delta, 1) * r.speed
  r.effect:display(context)
end

-- The slow part of path 1 at a ribbon's middle (the fast wiggle left out): where a camera that
-- follows the ribbon aims. The random walk and the background path stay around the origin.
local function ribbonCentre(r)
  if r.path == 1 then
    local t = 0.05 * (r.scroll + r.middle - 1)
    return 2 * sin(0.6 * t), 4 * sin(0.9 * t), 4 * sin(0.66 * t)
  end
  return 0, 0, 0
end

-- Clusters -----------------------------------------------------------------------------------
local grapes = factory:create("Grappe")
local cubes = factory:create("Grappe2")
cubes:set("color", cubeColours)
local cubePosition = V(0, 0, 0)
cubes:set("position", cubePosition)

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
-- Beyond the wave and its ink line the wipe shows the first picture as it is: drawn plain and
-- opaque there, the shader and the blending only run over the band along the front.
local wipeCore = factory:create("Transition")
-- Its picture is mostly the white it was cleared to, and so is the screen under it (the second
-- picture is clipped away there): on a large screen only the cells around the subject are drawn.
wipeCore:set("trim", true)
wipeCore:set("backdrop", white)
local wipeClip = factory:create("Clip")
local rippleQuad = factory:create("Transition")
rippleQuad:set("shader", ripple:get("this"))
-- The ripple's waves cost the most of any pass: a screen of twice 512 x 512 pixels or more (not
-- 800 x 600) gets them drawn at that size and stretched; its pictures are 512 x 512 anyway.
rippleQuad:set("resolution", 512, 512)
-- Both its pictures are white around their subjects, and nothing is on the screen before it
-- but the white the middle act is cleared to: only the cells around the subjects and the
-- rings are drawn.
rippleQuad:set("trim", true)
rippleQuad:set("backdrop", white)

-- Helpers ------------------------------------------------------------------------------------
local function clamp01(x)
  if x < 0 then return 0 elseif x > 1 then return 1 end
  return x
end
local function smooth(a, b, x)
  x = clamp01((x - a) / (b - a))
  return x * x * (3 - 2 * x)
end

-- The moving camera on a circle of the given radius around a target, at a height, turning at
-- speed radians a beat; dolly pulls it in on the beat.
local function orbit(context, b, tx, ty, tz, radius, height, speed, dolly)
  local a = b * speed
  local r = radius - (dolly or 0) * pulse(b)
  look:Set(tx, ty, tz)
  eye:Set(tx + r * sin(a), ty + height, tz + r * cos(a))
  camera:set("eye", eye)
  camera:set("target", look)
  camera:display(context)
end

-- The camera follows one ribbon, or the midpoint of two or three, on a slow turn around it, and
-- stands back as they spread apart (a ribbon reaches about 4 units from its middle).
local function follow(context, b, r, radius, speed, r2, r3)
  local x, y, z = ribbonCentre(r)
  local spread = r.reach
  if r2 then
    local x2, y2, z2 = ribbonCentre(r2)
    local x3, y3, z3 = x2, y2, z2
    local n = 2
    if r3 then
      x3, y3, z3 = ribbonCentre(r3)
      n = 3
    end
    local mx = (x + x2 + (n - 2) * x3) / n
    local my = (y + y2 + (n - 2) * y3) / n
    local mz = (z + z2 + (n - 2) * z3) / n
    spread = max((x - mx) ^ 2 + (y - my) ^ 2 + (z - mz) ^ 2,
                 (x2 - mx) ^ 2 + (y2 - my) ^ 2 + (z2 - mz) ^ 2,
                 (x3 - mx) ^ 2 + (y3 - my) ^ 2 + (z3 - mz) ^ 2) ^ 0.5
    spread = max(spread, r.reach, r2.reach, (r3 or r2).reach)
    x, y, z = mx, my, mz
  end
  orbit(context, b, x, y, z, radius + 1.8 * spread, 1, speed, 0.4)
  return x, y, z
end

-- Cube chains burst from the centre on the first half of every beat.
local function cubesOnTheBeat(context, b, x, y, z)
  if b - floor(b) < 0.5 then
    cubePosition:Set(x, y, z)
    cubes:set("position", cubePosition)
    cubes:display(context)
  end
end

local function drawGrapes(context, b)
  -- The cluster grows up from the origin to about y = 4.5: the camera aims at its middle.
  orbit(context, b, 0, 2.2, 0, 10, 0.8, 0.05, 0.3)
  glow:set("enable")
  camera:display(context)
  grapes:display(context)
  glow:set("disable")
  -- Nothing is on the screen yet but the middle act's white: the halo's flat surround, which
  -- would leave that white as it is, is not drawn.
  glow:set("backdrop", white)
  glow:display(context, 3, 0.012, 0.45 + 0.3 * pulse(b))
  camera:display(context)
  grapes:display(context)
end

local function drawLogo(context, b, distance, clip)
  textEye:Set(3 * sin(b * 0.15), 0.5 * sin(b * 0.1), distance)
  textTarget:Set(0, 0, 0)
  textCamera:set("eye", textEye)
  textCamera:set("target", textTarget)
  textCamera:display(context)
  if clip then clip:action("enable") end
  logoPosition:Set(0, 0.2 * sin(b * 0.5), 0)
  logo:set("position", logoPosition)
  logo:display(context)
end

-- Behind a card: the pale rays of the sunburst turning slowly (the camera rolls about them).
local rayCamera = factory:create("Camera")
rayCamera:set("eye", V(0, 0, 12))
rayCamera:set("target", V(0, 0, 0))
local rayTop = V(0, 1, 0)
local function cardBackdrop(context, b)
  rayTop:Set(sin(b * 0.02), cos(b * 0.02), 0)
  rayCamera:set("top", rayTop)
  rayCamera:display(context)
  sunburst:display(context)
end

-- The scenes the transitions join; each sets its own camera, then the clip when one is given
-- (the part of the screen the scene will show).
local function scene(context, n, b, clip)
  if n == 1 then
    follow(context, b, ribbons[3], 16, 0.03)
    if clip then clip:action("enable") end
    drawRibbon(context, ribbons[3])
  elseif n == 2 then
    orbit(context, b, 0, 2.2, 0, 10, 0.8, 0.05, 0.3)
    if clip then clip:action("enable") end
    grapes:display(context)
  else
    drawLogo(context, b, 9, clip)
    cubesOnTheBeat(context, b, 0, 0, -5)
  end
  if clip then clip:action("disable") end
end

-- The first scene into a target; the ripple takes the second one from a target too (it bends
-- both pictures), the wipe draws it straight on the screen and lays the first one over it. The
-- wipe's second scene comes first: switching to the target lets the GL driver draw it while the
-- first one is being built.
local function transition(context, from, to, b, progress, useRipple, time)
  -- The wipe's front in x + y: the wave moves it by up to 0.08 either way and the ink line
  -- reaches 0.024 beyond that.
  local front = 2 * (progress * 1.3 - 0.15)
  if not useRipple then
    -- The second picture stops where the first one's plain part begins (the band covers the
    -- seam), so the screen under that part holds nothing but the white it was cleared to.
    wipeClip:set("line", -1, -1, -(front + 0.11))
    scene(context, to, b, wipeClip)
  end
  targetA:action("enable", white)
  scene(context, from, b)
  targetA:action("disable")
  if useRipple then
    targetB:action("enable", white)
    scene(context, to, b)
    targetB:action("disable")
    ripple:action("enable")
    ripple:set("uniform", "progress", "float", progress)
    ripple:set("uniform", "time", "float", time)
    ripple:set("uniform", "amount", "float", 1)
    rippleQuad:set("texture", "from", textureA)
    rippleQuad:set("texture", "to", textureB)
    rippleQuad:display(context)
    ripple:action("disable")
  else
    -- Behind the band the shader only discards: not drawn; the band overlaps the plain part a
    -- little (both give the first picture there), so no seam shows between them.
    wipeCore:set("front", 1, 1, front + 0.11)
    wipeCore:set("texture", "from", textureA)
    wipeCore:display(context)
    wipe:action("enable")
    wipe:set("uniform", "progress", "float", progress)
    wipeQuad:set("front", 1, 1, front - 0.11)
    wipeQuad:set("back", 1, 1, front + 0.12)
    wipeQuad:set("texture", "from", textureA)
    wipeQuad:display(context, "blend")
    wipe:action("disable")
  end
end

-- Opening: 8 bars ------------------------------------------------------------------------------
local function opening(context, b, seconds)
  -- The sunburst turns slowly behind a camera easing in; in the build-up bar (beats 28 to 31)
  -- it turns faster and the camera rushes in.
  local rush = smooth(28, 32, b)
  local a = b * 0.04 + rush * rush * 2.5
  eye:Set(3 * sin(a), 2 * cos(a * 0.7), 12 - b * 0.05 - rush * 6)
  look:Set(0, 0, 0)
  camera:set("eye", eye)
  camera:set("target", look)
  camera:display(context)
  sunburst:display(context)

  -- The name on its plate: the plate pops in on beat 7, the top line lands on beat 8, the bottom
  -- one on beat 9, and both stay still until the build-up, where the camera flies through them.
  local push = smooth(28, 31.5, b)
  showCard(context, nameCard, b, 8, 1.2 * push * push)

  vignette:set("alpha", 0.6)
  vignette:display(context, black)
  -- In from black over the first two bars.
  local dark = 1 - smooth(0, 8, b)
  if dark > 0 then
    fade:set("alpha", dark)
    fade:display(context, black)
  end
  -- Build-up: a white flash on each beat of the last bar, each brighter than the one before;
  -- the white act cuts in on the downbeat.
  if b >= 28 then
    fade:set("alpha", 0.22 * (floor(b) - 27) * flash(b))
    fade:display(context, white)
  end
end

-- Middle: 68 bars, counted from its first beat ------------------------------------------------
local function middle(context, b, seconds)
  local lb = b - MIDDLE
  local bar = floor(lb / 4)

  if bar < 8 then
    -- M1 Ribbon dance: three ribbons on the same slow path at three speeds, the camera following
    -- their middle on a slow turn, a nudge on every beat.
    follow(context, lb, ribbons[0], 13, 0.03, ribbons[1], ribbons[2])
    drawRibbon(context, ribbons[0])
    drawRibbon(context, ribbons[1])
    drawRibbon(context, ribbons[2])
  elseif bar < 12 then
    -- M2 The dates.
    cardBackdrop(context, lb)
    showCard(context, datesCard, b, MIDDLE + 33)
  elseif bar < 16 then
    -- M3 The grape cluster under glow, breathing on the beat.
    drawGrapes(context, lb)
  elseif bar < 20 then
    -- M4 The place.
    cardBackdrop(context, lb)
    showCard(context, placeCard, b, MIDDLE + 65)
  elseif bar < 24 then
    -- M5 Cube chains bursting on the beat inside the spiral.
    orbit(context, lb, 0, 0, 0, 10, 1.5, 0.06, 0.6)
    drawRibbon(context, spiral)
    cubesOnTheBeat(context, b, 0, 0, 0)
  elseif bar < 28 then
    -- M6 The competitions.
    cardBackdrop(context, lb)
    showCard(context, competitionsCard, b, MIDDLE + 97)
  elseif bar < 36 then
    -- M7 Transitions: a long ribbon, a wipe to the grapes on bar 30, a ripple to the logo and
    -- the spiral on bar 33; each transition takes one bar.
    if bar < 30 then
      scene(context, 1, lb)
    elseif bar == 30 then
      transition(context, 1, 2, lb, smooth(120, 124, lb), false, seconds)
    elseif bar < 33 then
      scene(context, 2, lb)
    elseif bar == 33 then
      transition(context, 2, 3, lb, smooth(132, 136, lb), true, seconds)
    else
      scene(context, 3, lb)
    end
  elseif bar < 40 then
    -- M8 The registration deadline.
    cardBackdrop(context, lb)
    showCard(context, deadlineCard, b, MIDDLE + 145)
  elseif bar < 48 then
    -- M9 Breakdown: the logo swings past under motion blur over the turning rays.
    cardBackdrop(context, lb)
    blur:action("enable", 0.85)
    drawLogo(context, lb * 2.5, 10)
    blur:action("disable")
    blur:display(context)
  elseif bar < 56 then
    -- M10 Everything: a pair of ribbons changing every two bars, cubes on the beat.
    local first = floor(lb / 8) % 4 * 2
    local x, y, z = follow(context, lb, ribbons[first], 14, 0.05, ribbons[first + 1])
    drawRibbon(context, ribbons[first])
    drawRibbon(context, ribbons[first + 1])
    cubesOnTheBeat(context, b, x, y, z)
  elseif bar < 60 then
    -- M11 Where to register.
    cardBackdrop(context, lb)
    showCard(context, siteCard, b, MIDDLE + 225)
  elseif bar < 67 then
    -- M12 Recap: dates, place and site together, the spiral turning behind.
    cardBackdrop(context, lb)
    showCard(context, recapCard, b, MIDDLE + 241)
  else
    -- M13 Build-up: the logo rushes in with cubes and black flashes on the beat, each flash
    -- darker than the one before; the black act cuts in on the downbeat.
    local x = lb - 268
    drawLogo(context, lb, 10 - 3 * x * x / 16)
    cubesOnTheBeat(context, b, 0, 0, -5)
    fade:set("alpha", 0.22 * (floor(lb) - 267) * flash(lb))
    fade:display(context, black)
  end
  halftone:display(context, "2D")
end

-- Closing: a bar of black as the drums stop (the night rises on its last beat), then one credit
-- every two bars, steady under glow;
-- out to black by the stop ----------------------------------------------------------------------
local function closing(context, b, seconds)
  local lb = b - CLOSING - 4
  if lb < -1 then
    return
  end
  local n = min(floor(max(lb, 0) / 8) + 1, #credits)
  local credit = credits[n]
  local landBeat = CLOSING + 5 + (n - 1) * 8
  -- Close enough that the line fills 80 % of a 4:3 frame's width.
  local distance = max(10, (creditWidths[n] + 1) / (0.8 * 1.105))
  textEye:Set(0, 0, distance)
  textTarget:Set(0, 0, 0)
  textCamera:set("eye", textEye)
  textCamera:set("target", textTarget)
  local param = landing(b, landBeat, creditStill[n])
  -- The glow's target starts white: the night backdrop first, so only the letters glow.
  glow:set("enable")
  textCamera:display(context)
  night:display(context)
  if lb >= 0 then credit:display(context, "jackpot", 0, param) end
  glow:set("disable")
  glow:set("backdrop")
  glow:display(context, 3, 0.006, 0.55)
  textCamera:display(context)
  if lb >= 0 then credit:display(context, "jackpot", 0, param) end

  local dark = smooth(STOP_BEAT - 6, STOP_BEAT - 1, b) + 1 - smooth(CLOSING + 3, CLOSING + 4, b)
  if dark > 0 then
    fade:set("alpha", min(1, dark))
    fade:display(context, black)
  end
end

-- The first frame that has a frame time draws every scene once, under the opening's black:
-- effects build their meshes and the GL driver compiles its variants here, not in the middle
-- of the show.
local warm = false
-- What the warm-up leaves is hidden under black drawn without the depth test: the fade is
-- depth-tested at the middle of the depth range, so geometry nearer than that (the scenes' own
-- cameras are close) showed through it in that one frame.
local blackTarget = factory:create("OffscreenRender", 4, 4)
local cover = factory:create("Transition")
local warmBeats = {MIDDLE + 1, MIDDLE + 33, MIDDLE + 49, MIDDLE + 81, MIDDLE + 97, MIDDLE + 113,
                   MIDDLE + 121, MIDDLE + 134, MIDDLE + 145, MIDDLE + 161, MIDDLE + 193,
                   MIDDLE + 225, MIDDLE + 241, MIDDLE + 269.2, MIDDLE + 269.7, CLOSING + 5,
                   29}
local allRibbons = {ribbons[0], ribbons[1], ribbons[2], ribbons[3], ribbons[4], ribbons[5],
                    ribbons[6], ribbons[7], spiral}
local function warmUp(context)
  if delta <= 0 then
    return
  end
  -- Each ribbon's spine only grows, doubling its storage as it goes: one leap of 4 100 points
  -- now leaves room for the whole show (at most 20 points a second), so it never grows again.
  -- Seen from afar, so no ribbon lands in front of the fade that hides all this.
  orbit(context, 0, 0, 0, 0, 40, 0, 0)
  for i = 1, #allRibbons do
    local r = allRibbons[i]
    local speed = r.speed
    r.speed = 4100 / delta
    r.effect:set("speed", r.speed)
    drawRibbon(context, r)
    r.speed = speed
    r.effect:set("speed", speed)
  end
  for i = 1, #warmBeats do
    local b = warmBeats[i]
    if b < MIDDLE then
      opening(context, b, 0)
    elseif b < CLOSING then
      middle(context, b, 0)
    else
      closing(context, b, 0)
    end
  end
  warm = true
end

function frame(context)
  delta = context:getDeltaTime()
  local warming = not warm
  if warming then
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
  if warming and warm then
    -- Nothing of the scenes just drawn shows: the frame is black, as the opening's first is.
    blackTarget:action("enable", black)
    blackTarget:action("disable")
    cover:set("texture", "black", blackTarget:get("texture"))
    cover:display(context)
  end
end
