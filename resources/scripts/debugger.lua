-- Debugger hook of panel scripts. pause() stops a script at the point where
-- it is called once the script debugger is attached; until then it returns
-- at once. Loaded at every panel load.

if type(pause) ~= "function" then
    function pause(message)
    end
end
