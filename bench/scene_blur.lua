-- Benchmark scene: motion blur over the cards of card_scene.lua (three textured cards at
-- different depths, under a camera that circles them) in two 1024 x 1024 targets. Run from
-- build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_blur.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local factory = EffectFactory()
local folder = debug.getinfo(1, "S").source:match("^@(.*/)") or ""
-- Turning fast enough for a visible trail.
local cards = dofile(folder .. "card_scene.lua")(factory, 2)

local blur = factory:create("MotionBlur", 1024, 1024)

function frame(context)
  cards.move(context)

  blur:action("enable", 0.8)
  cards.draw(context)
  blur:action("disable")
  blur:display(context)
end
