-- JSON helpers for panel scripts (the full encoder and decoder come with
-- the script method manager).
local json = { _version = "0.1" }

function json.encode(value)
    error("json.encode is not available yet")
end

function json.decode(text)
    error("json.decode is not available yet")
end

return json
