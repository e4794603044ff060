-- Command-line debugger hook for panel scripts.
local debugger = {}

function debugger.start()
    return false
end

return debugger
