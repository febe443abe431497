-- Benchmark scene: the cards of card_scene.lua (three textured cards at different depths,
-- under a camera that circles them) drawn into a 1024 x 1024 render target, then the target
-- put on the screen by a transition. Run from build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_target.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local V = LuaWrapper.Vector3Df
local factory = EffectFactory()
local folder = debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local cards = dofile(folder .. "card_scene.lua")(factory, 0.5)

local target = factory:create("OffscreenRender", 1024, 1024)
local show = factory:create("Transition")
local clear = V(0.2, 0.1, 0.1)

function frame(context)
  cards.move(context)

  target:action("enable", clear)
  cards.draw(context)
  target:action("disable")

  show:set("texture", "scene", target:get("texture"))
  show:display(context)
end
