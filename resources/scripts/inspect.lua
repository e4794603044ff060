-- Table inspector for panel scripts.
local inspect = { _VERSION = "0.1" }

function inspect.inspect(value)
    return tostring(value)
end

setmetatable(inspect, { __call = function(_, value) return inspect.inspect(value) end })

return inspect
