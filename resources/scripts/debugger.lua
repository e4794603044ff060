-- Line debugger of panel scripts, built on the debug hook. pause() stops the
-- calling script at its next line. Output goes to treskDebugger:write and
-- commands come from treskDebugger:read:
--   vars   the variables of the stopped function (a dumpvar block)
--   trace  the call stack (a trace block)
--   run    continue (there are no breakpoints: the debugger is left)
--   over   the next line, without entering called functions
--   step   the next line, entering called functions
--   out    run until the stopped function has returned
--   exit   leave the debugger; the script runs on
-- An empty command reads again. Loaded at every panel load.

do
    local ownSource = debug.getinfo (1, "S").source

    local mode = nil          -- "over", "step" or "out" while stepping
    local targetDepth = 0     -- over and out stop at this depth or below
    local started = false     -- the heading was written in this session
    local stopped = nil       -- frames and variables of the current stop

    local function write (text)
        local link = treskDebugger
        if link ~= nil then
            link:write (text)
        end
    end

    -- The number of stack levels from the level down to the bottom.
    local function depthFrom (level)
        local depth = 0
        while debug.getinfo (level + depth, "l") ~= nil do
            depth = depth + 1
        end
        return depth
    end

    local function leave ()
        debug.sethook ()
        mode = nil
        started = false
        stopped = nil
    end

    local escapes = { ['"'] = '\\"', ['\\'] = '\\\\', ['\n'] = '\\n', ['\r'] = '\\r', ['\t'] = '\\t' }

    -- Text as a JSON string. The markers the output is read by never appear
    -- inside one: a value holding them would end a block or report a pause.
    local function jsonText (text)
        local quoted = string.gsub (text, '[%c"\\]', function (c)
            return escapes[c] or string.format ("\\u%04x", string.byte (c))
        end)
        quoted = string.gsub (quoted, "::", "\\u003a\\u003a")
        quoted = string.gsub (quoted, "Paused at", "Paused\\u0020at")
        return '"' .. quoted .. '"'
    end

    local function className (value)
        if type (class_info) == "function" then
            local ok, info = pcall (class_info, value)
            if ok and type (info) == "table" and type (info.name) == "string" then
                return info.name
            end
        end
        return "userdata"
    end

    local function countEntries (t)
        local n = 0
        for _ in pairs (t) do
            n = n + 1
        end
        return n
    end

    -- The line of one variable, or nil for the kinds that give none.
    local function variableLine (name, value)
        local kind = type (value)
        local content
        if kind == "string" then
            content = value
        elseif kind == "number" then
            content = tostring (value)
        elseif kind == "table" then
            content = tostring (countEntries (value))
        elseif kind == "userdata" then
            content = className (value)
        else
            return nil
        end
        return "\t" .. jsonText (name) .. ": {" .. jsonText (kind) .. ": " .. jsonText (content) .. "},\n"
    end

    local function writeVars ()
        local lines = {}
        for _, variable in ipairs (stopped.variables) do
            local line = variableLine (variable.name, variable.value)
            if line ~= nil then
                lines[#lines + 1] = line
            end
        end
        write ("\n::start dumpvar\n")
        write ('"variables": {\n\t"table": "' .. #lines .. '",\n' .. table.concat (lines) .. "}\n")
        write ("::end\n")
    end

    local function writeTrace ()
        write ("\n::start trace\n")
        for index, info in ipairs (stopped.frames) do
            local mark = index == 1 and "***" or ""
            write ("[" .. (index - 1) .. "]" .. mark .. "\t" .. (info.name or info.what) .. " in "
                   .. info.short_src .. ":" .. info.currentline .. "\n")
        end
        write ("::end\n")
    end

    -- What the stopped function shows: every frame from it down, and its
    -- local variables. Called straight from the hook (level 3 is the
    -- stopped function).
    local function takeStop ()
        local frames = {}
        local level = 3
        while true do
            local info = debug.getinfo (level, "nSl")
            if info == nil then
                break
            end
            frames[#frames + 1] = info
            level = level + 1
        end

        local variables = {}
        local index = 1
        while true do
            local name, value = debug.getlocal (3, index)
            if name == nil then
                break
            end
            if string.sub (name, 1, 1) ~= "(" then
                variables[#variables + 1] = { name = name, value = value }
            end
            index = index + 1
        end

        stopped = { frames = frames, variables = variables, depth = #frames }
    end

    local function fileOf (source)
        local file = string.gsub (source, "^@", "")
        return (string.gsub (file, "\n.*", ""))
    end

    local function readCommand ()
        local link = treskDebugger
        if link == nil then
            return "run"
        end

        write ("[DEBUG]> ")
        local ok, command = pcall (link.read, link)
        if not ok then
            leave ()
            error (command, 0)
        end
        return (string.gsub (tostring (command), "^%s*(.-)%s*$", "%1"))
    end

    -- Talks with the program until a command lets the script go on.
    local function commandLoop ()
        while true do
            local command = readCommand ()

            if command == "vars" then
                writeVars ()
            elseif command == "trace" then
                writeTrace ()
            elseif command == "run" or command == "exit" then
                leave ()
                return
            elseif command == "over" then
                mode, targetDepth = "over", stopped.depth
                return
            elseif command == "step" then
                mode = "step"
                return
            elseif command == "out" then
                mode, targetDepth = "out", stopped.depth - 1
                return
            elseif command ~= "" then
                write ("Unknown command. Commands: vars, trace, run, over, step, out, exit\n")
            end
        end
    end

    local function hook (event, line)
        if event ~= "line" then
            -- The function the program called returns: the debugged call is over.
            if debug.getinfo (3, "l") == nil then
                leave ()
            end
            return
        end

        local info = debug.getinfo (2, "S")
        if info == nil or info.source == ownSource then
            return
        end

        if mode ~= "step" and depthFrom (3) > targetDepth then
            return
        end

        takeStop ()

        local report = "Paused at file " .. fileOf (info.source) .. " line " .. line
                       .. " (level " .. stopped.depth .. ")\n"
        if not started then
            started = true
            write ("Script debugger: the script stopped\n")
            write (report)
            write ("Commands: vars, trace, run, over, step, out, exit\n")
        else
            write (report)
        end

        commandLoop ()
    end

    -- Stops the calling script at its next line.
    function pause ()
        if treskDebugger == nil then
            return
        end

        mode, targetDepth = "over", depthFrom (3)
        debug.sethook (hook, "lr")
    end
end
