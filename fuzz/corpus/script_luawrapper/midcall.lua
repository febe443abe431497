--lua
-- Finalizers that delete, or collect by hand, the arguments of the call in whose allocations
-- they run; parents and pointers released under their holders.
local W = LuaWrapper
collectgarbage('setpause', 0)
for i = 1, 50 do
  victim = i % 2 == 0 and W.Vector3Df(1, 2, 3) or W.String(string.rep('t', 64))
  local p = newproxy(true)
  getmetatable(p).__gc = function()
    if i % 3 == 0 then getmetatable(victim).__gc(victim)
    elseif swig_type(victim) == '_p_String' then W.delete_String(victim)
    else W.delete_Vector3Df(victim) end
  end
  p = nil
  pcall(function() return victim + victim, tostring(victim), victim:Address() end)
end
local c, q = W.Reference3Df(), W.Reference3Df()
c:SetParent(q) W.delete_Reference3Df(q)
local r = c:GetParent() c, q = nil, nil collectgarbage()
r:SetPosition(1, 2, 3)
local v = W.Vector3Df(1, 1, 1) local a = v:Address() getmetatable(v).__gc(v)
W.Quaternionf_GetAxisAngle(W.Quaternionf(), W.Vector3Df(), a)
