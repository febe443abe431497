--lua
-- Benchmark scene: motion blur over the cards of card_scene.lua (three textured cards at
-- different depths, under a camera that circles them) in two 1024 x 1024 targets. Run from
-- build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_blur.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local factory = EffectFactory()
-- Turning fast enough for a visible trail.
local cards = (function()
-- The scene the post-effect benchmark scenes draw (scene_target.lua, scene_blur.lua,
-- scene_glow.lua): three textured cards at different depths under a camera that circles them,
-- turn radians a second. A scene loads it from its own folder:
--   local cards = dofile(folder .. "card_scene.lua")(factory, turn)
-- then calls cards.move(context) once a frame and cards.draw(context) for each pass.
local V = LuaWrapper.Vector3Df

return function(factory, turn)
  local camera = factory:create("Camera")
  camera:set("target", V(0, 0, 0))
  local eye = V(0, 1.5, 6)

  local back = factory:create("Layer", "textures/corvalis.png")
  back:set("size", V(8, 4, 1))
  back:set("position", V(0, 0, -2))
  local card = factory:create("Layer", "textures/corvalis.png")
  card:set("size", V(3, 1.5, 1))
  card:set("position", V(0, -1.2, 1))
  local front = factory:create("Layer", "textures/corvalis.png")
  front:set("size", V(1.6, 0.8, 1))
  front:set("position", V(1.2, 0.6, 2))

  local cards = {}
  function cards.move(context)
    local t = context:getElapsedTime()
    eye:Set(6 * math.sin(t * turn), 1.5, 6 * math.cos(t * turn))
    camera:set("eye", eye)
  end
  function cards.draw(context)
    camera:display(context)
    back:display(context)
    card:display(context)
    front:display(context)
  end
  return cards
end

end)()(factory, 2)

local blur = factory:create("MotionBlur", 1024, 1024)

function frame(context)
  cards.move(context)

  blur:action("enable", 0.8)
  cards.draw(context)
  blur:action("disable")
  blur:display(context)
end
