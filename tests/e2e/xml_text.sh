# Writing text into the XML of the panels that the end-to-end checks make.
# Sourced by common.sh; it needs no display, so its own check sources it alone.

# xml_attribute <text>: the text as an XML attribute value: &, <, > and "
# escaped on every line, and each line end written as &#10;, as the program
# writes a script.
xml_attribute() {
    local escaped
    # The lines are joined first, so that every substitution sees all of
    # them; a point behind the text keeps a last line end inside the text.
    escaped="$(printf '%s.' "$1" | sed -e ':a' -e '$!N' -e '$!ba' \
                                      -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' \
                                      -e 's/\n/\&#10;/g')"
    printf '%s' "${escaped%.}"
}
