--lua
-- Benchmark scene: one ribbon of preset 3 (four tubes, 3 856 vertices, 7 680 triangles), bent
-- and drawn with its outline every frame.
--   corvalis-render --script ../bench/scene_ribbon.lua --size 800x600 --end 10 --bench
local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("eye", LuaWrapper.Vector3Df(0, 0, 16))

local scheme = ColorScheme()
scheme:push(LuaWrapper.Vector3Df(1, 0.37, 0.03))
scheme:push(LuaWrapper.Vector3Df(1, 1, 1))
scheme:push(LuaWrapper.Vector3Df(0.2, 0.6, 1))
scheme:push(LuaWrapper.Vector3Df(1, 0.85, 0.1))

local ribbon = factory:create("Ribbon")
ribbon:set("color", scheme)
ribbon:set("geo", 3)
ribbon:set("path", 1)

function frame(context)
  camera:display(context)
  ribbon:display(context)
end
