-- Benchmark scene: glow with 20 copies. The cards of card_scene.lua (three textured cards at
-- different depths, under a camera that circles them) are drawn into the glow's 128 x 128
-- target and onto the screen, then the glow lays its 20 fading copies over it. Run from build/
-- (where data/ is):
--   ./corvalis-render --script ../bench/scene_glow.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local factory = EffectFactory()
local folder = debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local cards = dofile(folder .. "card_scene.lua")(factory, 0.5)

local glow = factory:create("Glow")

function frame(context)
  cards.move(context)

  glow:set("enable")
  cards.draw(context)
  glow:set("disable")
  cards.draw(context)
  glow:display(context, 20, 0.02, 0.9)
end
