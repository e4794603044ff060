-- Look-and-feel method template: a panel script can override drawing
-- methods by returning a table of functions from this method.
function LookAndFeel()
    return {}
end
