--
-- Look-and-feel of panel widgets. Return a table whose entries, named like
-- the drawing methods (drawButtonBackground, drawRotarySlider, ...), replace
-- the built-in drawing of widgets that use this look-and-feel.
--
function __method_name()
	local methods = {}

	-- methods.drawButtonBackground = function(g, button, colour, isOver, isDown)
	-- end

	return methods
end
