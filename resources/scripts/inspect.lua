-- inspect(value [, depth]) gives a readable text of any Lua value: tables
-- with their keys sorted, nested to the given depth (default 8), tables met
-- again shown as <table n>. Loaded at every panel load.

local function sortKeys(a, b)
    local ta, tb = type(a), type(b)
    if ta == tb and (ta == "number" or ta == "string") then return a < b end
    if ta ~= tb then return ta < tb end
    return tostring(a) < tostring(b)
end

local function quote(s)
    return (string.format("%q", s):gsub("\\\n", "\\n"))
end

local function isIdentifier(k)
    return type(k) == "string" and k:match("^[%a_][%w_]*$") ~= nil
end

function inspect(value, depth)
    local maxDepth = depth or 8
    local seen, count = {}, 0
    local out = {}

    local function put(s) out[#out + 1] = s end

    local function walk(v, level)
        local kind = type(v)
        if kind == "string" then put(quote(v))
        elseif kind ~= "table" then put(tostring(v))
        elseif seen[v] then put("<table " .. seen[v] .. ">")
        elseif level >= maxDepth then put("{...}")
        else
            count = count + 1
            seen[v] = count
            local keys, n = {}, #v
            for k in pairs(v) do
                if not (type(k) == "number" and k >= 1 and k <= n and k % 1 == 0) then keys[#keys + 1] = k end
            end
            table.sort(keys, sortKeys)
            local indent = string.rep("  ", level + 1)
            put("{")
            local first = true
            local function separator()
                put(first and "\n" or ",\n")
                first = false
                put(indent)
            end
            for i = 1, n do separator(); walk(v[i], level + 1) end
            for _, k in ipairs(keys) do
                separator()
                if isIdentifier(k) then put(k) else put("["); walk(k, level + 1); put("]") end
                put(" = ")
                walk(v[k], level + 1)
            end
            local mt = getmetatable(v)
            if type(mt) == "table" then separator(); put("<metatable> = "); walk(mt, level + 1) end
            if not first then put("\n" .. string.rep("  ", level)) end
            put("}")
        end
    end

    walk(value, 0)
    return table.concat(out)
end

return inspect
