--lua
local check = (function()
-- Shared helpers of the LuaWrapper test scripts: they run under lua5.1 with LuaWrapper.so and
-- inside the engine's own host (which sets CORVALIS_HOST).
local check = {}

function check.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
  end
end

function check.near(actual, expected, what)
  if type(actual) ~= "number" or math.abs(actual - expected) > 1e-5 then
    error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
  end
end

-- Calls f(...) expecting a script error whose message is exactly `message`.
function check.fails(message, f, ...)
  local ok, err = pcall(f, ...)
  if ok then
    error("expected the error " .. message .. ", but the call succeeded", 2)
  end
  if err ~= message then
    error(string.format("expected the error %q, got %q", message, tostring(err)), 2)
  end
end

function check.vec(v, x, y, z, w, what)
  check.near(v:X(), x, (what or "vector") .. ".x")
  check.near(v:Y(), y, (what or "vector") .. ".y")
  if z then check.near(v:Z(), z, (what or "vector") .. ".z") end
  if w then check.near(v:W(), w, (what or "vector") .. ".w") end
end

function check.load()
  return LuaWrapper
end

return check

end)()
-- The module's contract at its edges: ownership, argument messages, dispatch, variables.
local W = check.load()

-- Operators give new owned objects of the class; swig_type names the mangled type.
do
  local a, b = W.Vector3Df(1, 2, 3), W.new_Vector3Df(4, 5, 6)
  local c = a + b
  check.eq(swig_type(c), "_p_Vector3DTfloat_t", "type of a sum")
  check.vec(c, 5, 7, 9)
  check.eq(rawequal(c, a), false, "a sum is a new object")
  check.eq(swig_type(1), nil, "swig_type of a number")
  check.eq(select("#", swig_type("x")), 0, "swig_type of a non-object returns nothing")
end

-- Argument tests come before conversions; both messages name the position.
do
  local s, v = W.String("abc"), W.Vector3Df()
  check.fails("argument 1 incorrect/missing", W.String_Left, 5, 1)
  check.fails("Error in String_Left, expected a String * at argument number 1\n", W.String_Left, v, 1)
  check.fails("argument 2 incorrect/missing", W.String_Left, s, "x")
  check.fails("argument 2 incorrect/missing", W.String_Left, s)
  -- a test failure further right wins over a conversion failure on the left
  check.fails("argument 2 incorrect/missing", W.String_Left, v, {})
  check.fails("Error in Vector3Df_Norm, expected a Vector3Df * at argument number 1\n", W.Vector3Df_Norm, s)
  -- a nil object never reaches the engine
  check.fails("argument 1 incorrect/missing", W.Vector3Df_Norm, nil)
  check.fails("argument 1 incorrect/missing", W.String_Lower, nil)
  check.fails("argument 2 incorrect/missing", W.Vector3Df___add, v, nil)
  check.fails("No matching function for overloaded 'String_Find'", W.String_Find, s, "ab")
  check.fails("No matching function for overloaded 'Vector3Df___mul'", function() return 2 * v end)
end

-- swig_equals compares addresses, not userdata.
do
  local m = W.Matrix4x4f()
  local p = W.Vector3Df(1, 2, 3)
  local a1, a2 = p:Address(), p:Address()
  check.eq(rawequal(a1, a2), false, "two pointer objects")
  check.eq(swig_equals(a1, a2), true, "same address")
  check.eq(swig_equals(m, p), false, "different objects")
  check.eq(select("#", swig_equals(m, 1)), 0, "a number makes swig_equals return nothing")
end

-- Module variables read through the module table; writes are dropped.
do
  check.eq(W.g_nMaxInt16U, 65535, "g_nMaxInt16U")
  W.g_nMaxInt16U = 3
  check.eq(W.g_nMaxInt16U, 65535, "g_nMaxInt16U after a write")
  check.eq(rawget(W, "g_nMaxInt16U"), nil, "the write left no field")
  check.eq(W.g_nMinInt8, "\128", "g_nMinInt8")
  check.eq(W.g_nMaxInt8, "\127", "g_nMaxInt8")
  check.eq(W.g_nMinInt32, -2147483648, "g_nMinInt32")
  check.eq(W.g_nMaxInt32U, 4294967295, "g_nMaxInt32U")
  check.eq(W.g_f32Epsilon, 9.999999974752427e-07, "g_f32Epsilon")
  check.eq(W.g_fMinFloat64, 2.2250738585072014e-308, "g_fMinFloat64")
  check.eq(W.g_fMinFloat32, -3.4028234663852886e38, "g_fMinFloat32")
  check.eq(W.g_nMaxInt16U_get(), 65535, "getter as a function")
  check.eq(W.no_such_variable, nil, "unknown name")
  check.eq(W._PI_, 3.1415927410125732, "_PI_")
  check.eq(W._INV_PI_, 0.31830987334251404, "_INV_PI_")
end

-- Each class has its own methods: another class's name reads as nil, writes are dropped.
do
  local v, s = W.Vector3Df(), W.String("x")
  check.eq(v.Left, nil, "String method on a vector")
  check.eq(s.Norm, nil, "vector method on a string")
  check.eq(type(v.Norm), "function", "own method")
  v.Norm = 5
  check.eq(type(v.Norm), "function", "method after a write")
end

-- The class metatable: its name, member tables and operators, shared by all its objects.
do
  local mt = getmetatable(W.Vector3Df())
  check.eq(mt[".type"], "Vector3Df", ".type")
  check.eq(type(mt[".get"]) .. type(mt[".set"]), "tabletable", ".get and .set")
  check.eq(mt[".fn"].Norm, W.Vector3Df().Norm, ".fn holds the methods")
  check.eq(type(mt.__add) .. type(mt.__gc) .. type(mt.__newindex), "functionfunctionfunction", "metamethods")
  check.eq(mt[".fn"].__add ~= nil, true, "operators are methods too")
  check.eq(rawequal(getmetatable(W.Vector3Df(1)), mt), true, "one metatable per class")
end

-- Sqrtf, LerpStepf, SmoothStepf and Normalize raise exception objects the script owns.
do
  local cases = {
    {W.Sqrtf, {-1}, "_p_InvalidArgumentException"},
    {W.LerpStepf, {0.5, 1, 0}, "_p_InvalidArgumentException"},
    {W.LerpStepf, {0.5, 1, 1.0000001}, "_p_DivideByZeroException"},
    {W.SmoothStepf, {0.5, 1, 0}, "_p_InvalidArgumentException"},
    {W.SmoothStepf, {0.5, 2, 2}, "_p_DivideByZeroException"},
    {W.Vector3Df_Normalize, {W.Vector3Df()}, "_p_DivideByZeroException"},
    {W.Vector4Df_Normalize, {W.Vector4Df()}, "_p_DivideByZeroException"},
  }
  for i, case in ipairs(cases) do
    local ok, err = pcall(case[1], unpack(case[2]))
    check.eq(ok, false, "case " .. i .. " fails")
    check.eq(swig_type(err), case[3], "case " .. i .. " error object")
  end
  check.eq(W.Sqrtf(0), 0, "Sqrtf(0)")
  check.near(W.SmoothStepf(0.25, 0, 1), 0.15625, "SmoothStepf")
end

-- new_String tries its overloads in a fixed order.
do
  local function text(...) return tostring(W.new_String(...)) end
  check.eq(text(), "", "no argument")
  check.eq(text(W.String("copy")), "copy", "String object")
  check.eq(text(true), "True", "boolean")
  check.eq(text(-12.9), "-12", "number, truncated")
  check.eq(text("42"), "42", "numeric string goes to the number overload")
  check.eq(text("A"), "65", "one character: its code")
  check.eq(text("AB"), "AB", "longer text: a copy")
  check.eq(text("abcdef", 3), "abc", "prefix")
  check.eq(text("abc", 10), "abc", "prefix longer than the text stops at its end")
  check.eq(text("abc", -1), "", "negative count")
  check.fails("No matching function for overloaded 'new_String'", W.new_String, nil)
  check.fails("No matching function for overloaded 'new_String'", W.new_String, W.Vector3Df())
  check.fails("No matching function for overloaded 'new_String'", W.new_String, 1, 2, 3)
  check.eq(tostring(W.String("via class name")), "via class name", "constructor under the class name")
end

-- Format never formats script text: conversions stay as written.
do
  check.eq(tostring(W.String_Format("%d %s %n %%")), "%d %s %n %", "conversions")
  check.eq(W.String_GetLength(W.String_Format(string.rep("x", 2000))), 1023, "cut to 1023")
end

-- delete_<class> destroys at once and empties the script object.
do
  local v = W.Vector3Df(1, 2, 3)
  W.delete_Vector3Df(v)
  check.fails("argument 1 incorrect/missing", W.Vector3Df_Norm, v)
  W.delete_Vector3Df(v) -- a second delete does nothing
  check.fails("Error in delete_Vector3Df, expected a Vector3Df * at argument number 1\n", W.delete_Vector3Df, W.String())
  check.fails("argument 1 incorrect/missing", W.delete_String, nil)
  collectgarbage()
end

-- A method returning its own object gives back the same script object, so a chain on a
-- temporary stays valid after the temporary is collected.
do
  local m = W.Matrix4x4f():MakeIdentity():Scale(W.Vector3Df(2, 3, 4))
  collectgarbage()
  collectgarbage()
  check.eq(m:IsIdentity(), false, "scaled")
  check.eq(m(1, 1), 3, "element")
  local n = W.Matrix4x4f()
  check.eq(rawequal(n:MakeIdentity(), n), true, "same script object")
end

-- Pointers a script object keeps alive: the vector behind Address(), a frame's parent. Deleting
-- such an object empties its script object, while the memory the holder points into stays valid.
do
  local function churn() -- reuses freed blocks of the sizes involved
    local t = {}
    for i = 1, 20 do t[i] = W.Reference3Df(W.Vector3Df(9, 9, 9), W.Quaternionf(9, 9, 9, 9)) end
    for i = 21, 40 do t[i] = W.Vector3Df(9, 9, 9) end
    return t
  end

  local p = W.Vector3Df(7, 8, 9):Address()
  collectgarbage()
  collectgarbage()
  check.eq(swig_type(p), "_p_float", "pointer type")
  local v = W.Vector3Df(1, 2, 3)
  local q = v:Address()
  W.delete_Vector3Df(v)
  check.fails("argument 1 incorrect/missing", W.Vector3Df_X, v)
  local junk = churn()
  W.TCBCurvef(0, 1, 3, q, nil) -- writes into the deleted vector, still alive for q

  local parent, child = W.Reference3Df(W.Vector3Df(1, 2, 3), W.Quaternionf()), W.Reference3Df()
  check.eq(child:GetParent(), nil, "no parent")
  child:SetParent(parent)
  check.eq(rawequal(child:GetParent(), parent), true, "GetParent gives the parent's own object")
  W.delete_Reference3Df(parent)
  check.fails("argument 1 incorrect/missing", W.Reference3Df_Position, parent)
  junk = churn()
  check.vec(child:Position(), 1, 2, 3, nil, "position under a deleted parent")

  -- a parent made for the call alone lives as long as the frame refers to it
  child:SetParent(W.Reference3Df(W.Vector3Df(4, 5, 6), W.Quaternionf()))
  collectgarbage()
  collectgarbage()
  junk = churn()
  check.vec(child:Position(), 4, 5, 6, nil, "position under a held parent")

  -- a copy keeps the parent pointer, and holds the parent like its source
  local copy, inverse = W.Reference3Df(child), child:Inverse()
  child:SetParent(nil)
  collectgarbage()
  collectgarbage()
  junk = churn()
  check.vec(copy:Position(), 4, 5, 6, nil, "position of a copy under a held parent")
  check.eq(rawequal(copy:GetParent(), inverse:GetParent()), true, "both hold the parent's own object")

  -- the frame returned by Inverse holds the parent too, even when the source is deleted
  local root = W.Reference3Df(W.Vector3Df(0, 0, 1), W.Quaternionf())
  child:SetParent(root)
  local inverseOfChild = child:Inverse()
  W.delete_Reference3Df(child)
  W.delete_Reference3Df(root)
  root = nil
  collectgarbage()
  collectgarbage()
  junk = churn()
  check.vec(inverseOfChild:Position(), 0, 0, 1, nil, "position under a deleted, dropped parent")
  child = W.Reference3Df()
  child:SetParent(nil)
end

print("edges: ok")
