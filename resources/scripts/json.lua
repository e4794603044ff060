-- JSON for panel scripts: json.encode(value) gives a JSON text,
-- json.decode(text) gives the Lua value back. json.null stands for a JSON
-- null inside tables. Arrays are tables whose keys are 1..n; object keys
-- are written in sorted order.
-- Loaded at every panel load; defining it again changes nothing.

json = json or {}
json.null = json.null or setmetatable({}, { __tostring = function() return "null" end })

local null = json.null
local escapes = { ['"'] = '\\"', ['\\'] = '\\\\', ['\b'] = '\\b', ['\f'] = '\\f',
                  ['\n'] = '\\n', ['\r'] = '\\r', ['\t'] = '\\t' }

local function encodeString(s)
    return '"' .. s:gsub('[%c"\\]', function(c)
        return escapes[c] or string.format("\\u%04x", c:byte())
    end) .. '"'
end

local function isArray(t)
    local n = 0
    for k in pairs(t) do
        if type(k) ~= "number" or k <= 0 or k % 1 ~= 0 then return false end
        n = math.max(n, k)
    end
    return true, n
end

local encodeValue

local function encodeTable(t, seen)
    if seen[t] then error("json.encode: circular table") end
    seen[t] = true
    local parts = {}
    local array, n = isArray(t)
    local out
    if array and (n > 0 or next(t) == nil) then
        for i = 1, n do parts[i] = encodeValue(t[i], seen) end
        out = "[" .. table.concat(parts, ",") .. "]"
    else
        local keys = {}
        for k in pairs(t) do
            if type(k) ~= "string" and type(k) ~= "number" then
                error("json.encode: key of type " .. type(k))
            end
            keys[#keys + 1] = tostring(k)
        end
        table.sort(keys)
        for i, k in ipairs(keys) do
            local v = t[k]
            if v == nil then v = t[tonumber(k)] end
            parts[i] = encodeString(k) .. ":" .. encodeValue(v, seen)
        end
        out = "{" .. table.concat(parts, ",") .. "}"
    end
    seen[t] = nil
    return out
end

encodeValue = function(v, seen)
    local kind = type(v)
    if v == nil or v == null then return "null"
    elseif kind == "boolean" then return tostring(v)
    elseif kind == "number" then
        if v ~= v or v == math.huge or v == -math.huge then error("json.encode: number " .. tostring(v)) end
        if v % 1 == 0 and math.abs(v) < 1e15 then return string.format("%d", v) end
        return string.format("%.14g", v)
    elseif kind == "string" then return encodeString(v)
    elseif kind == "table" then return encodeTable(v, seen)
    end
    error("json.encode: value of type " .. kind)
end

function json.encode(value)
    return encodeValue(value, {})
end

local function decodeError(text, pos, what)
    error(string.format("json.decode: %s at position %d", what, pos))
end

local function skip(text, pos)
    return text:find("[^ \t\r\n]", pos) or #text + 1
end

local function utf8(code)
    if code < 0x80 then return string.char(code)
    elseif code < 0x800 then
        return string.char(0xC0 + math.floor(code / 0x40), 0x80 + code % 0x40)
    elseif code < 0x10000 then
        return string.char(0xE0 + math.floor(code / 0x1000), 0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
    end
    return string.char(0xF0 + math.floor(code / 0x40000), 0x80 + math.floor(code / 0x1000) % 0x40,
                       0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
end

local decodeValue

local function decodeString(text, pos)
    local out, i = {}, pos + 1
    while true do
        local c = text:sub(i, i)
        if c == "" then decodeError(text, pos, "unfinished string") end
        if c == '"' then return table.concat(out), i + 1 end
        if c == "\\" then
            local e = text:sub(i + 1, i + 1)
            local simple = { b = "\b", f = "\f", n = "\n", r = "\r", t = "\t", ['"'] = '"', ["\\"] = "\\", ["/"] = "/" }
            if simple[e] then
                out[#out + 1] = simple[e]; i = i + 2
            elseif e == "u" then
                local hex = text:sub(i + 2, i + 5)
                if not hex:match("^%x%x%x%x$") then decodeError(text, i, "bad \\u escape") end
                local code = tonumber(hex, 16)
                i = i + 6
                if code >= 0xD800 and code < 0xDC00 and text:sub(i, i + 1) == "\\u" then
                    local low = tonumber(text:sub(i + 2, i + 5), 16)
                    if low and low >= 0xDC00 and low < 0xE000 then
                        code = 0x10000 + (code - 0xD800) * 0x400 + (low - 0xDC00)
                        i = i + 6
                    end
                end
                out[#out + 1] = utf8(code)
            else
                decodeError(text, i, "bad escape")
            end
        else
            out[#out + 1] = c; i = i + 1
        end
    end
end

local literals = { ["true"] = true, ["false"] = false }

decodeValue = function(text, pos)
    pos = skip(text, pos)
    local c = text:sub(pos, pos)
    if c == "{" then
        local result = {}
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "}" then return result, pos + 1 end
        while true do
            pos = skip(text, pos)
            if text:sub(pos, pos) ~= '"' then decodeError(text, pos, "expected a key") end
            local key
            key, pos = decodeString(text, pos)
            pos = skip(text, pos)
            if text:sub(pos, pos) ~= ":" then decodeError(text, pos, "expected ':'") end
            result[key], pos = decodeValue(text, pos + 1)
            pos = skip(text, pos)
            local d = text:sub(pos, pos)
            if d == "}" then return result, pos + 1 end
            if d ~= "," then decodeError(text, pos, "expected ',' or '}'") end
            pos = pos + 1
        end
    elseif c == "[" then
        local result, n = {}, 0
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "]" then return result, pos + 1 end
        while true do
            n = n + 1
            result[n], pos = decodeValue(text, pos)
            pos = skip(text, pos)
            local d = text:sub(pos, pos)
            if d == "]" then return result, pos + 1 end
            if d ~= "," then decodeError(text, pos, "expected ',' or ']'") end
            pos = pos + 1
        end
    elseif c == '"' then
        return decodeString(text, pos)
    end
    local number = text:match("^-?%d+%.?%d*[eE]?[-+]?%d*", pos)
    if number and number ~= "" and number ~= "-" then
        local value = tonumber(number)
        if value == nil then decodeError(text, pos, "bad number") end
        return value, pos + #number
    end
    for word, value in pairs(literals) do
        if text:sub(pos, pos + #word - 1) == word then return value, pos + #word end
    end
    if text:sub(pos, pos + 3) == "null" then return null, pos + 4 end
    decodeError(text, pos, "unexpected character")
end

function json.decode(text)
    if type(text) ~= "string" then error("json.decode: expected a string") end
    local value, pos = decodeValue(text, 1)
    pos = skip(text, pos)
    if pos <= #text then decodeError(text, pos, "trailing text") end
    return value
end

return json
