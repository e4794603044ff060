-- A small script used to check that the script engine runs.
local function add(a, b) return a + b end
return add(1, 2)
