#!/usr/bin/env bash
# xml_attribute of the end-to-end checks on its own: a table of texts and the
# attribute values they must give, then each value read back by an XML
# parser as the attribute of an element, which must give the text itself.
# Needs no display.
set -u
source "$(dirname "$0")/xml_text.sh"

command -v python3 >/dev/null || { echo "SKIP: python3 is missing"; exit 77; }

failures=0
fail() { echo "FAIL: $*"; failures=$(( failures + 1 )); }

names=() texts=() values=()
case_of() { names+=("$1"); texts+=("$2"); values+=("$3"); }

case_of "one line"            'if a < b and c > d then s = "&" end' \
                              'if a &lt; b and c &gt; d then s = &quot;&amp;&quot; end'
case_of "every line escaped"  $'x = 1\nif a < b then s = "x" end\nt = c > d and "&"' \
                              'x = 1&#10;if a &lt; b then s = &quot;x&quot; end&#10;t = c &gt; d and &quot;&amp;&quot;'
case_of "a last line end"     $'a = "<"\n' \
                              'a = &quot;&lt;&quot;&#10;'
case_of "empty lines"         $'\n\nb = 1 > 0\n\n' \
                              '&#10;&#10;b = 1 &gt; 0&#10;&#10;'
case_of "escapes in the text" $'s = "&amp;"\nt = \'&#10;\'' \
                              $'s = &quot;&amp;amp;&quot;&#10;t = \'&amp;#10;\''
case_of "nothing"             '' ''

for i in "${!names[@]}"; do
    got="$(xml_attribute "${texts[$i]}")"
    [ "$got" = "${values[$i]}" ] || fail "${names[$i]}: [$got], expected [${values[$i]}]"

    # The element the value goes into must parse, and give the text back.
    back="$(python3 -c '
import sys, xml.dom.minidom
element = xml.dom.minidom.parseString("<m code=\"" + sys.argv[1] + "\"/>").documentElement
sys.stdout.write(element.getAttribute("code") + ".")' "$got" 2>&1)" || { fail "${names[$i]}: the element does not parse: $back"; continue; }
    [ "${back%.}" = "${texts[$i]}" ] || fail "${names[$i]}: read back as [${back%.}]"
done

[ "$failures" = 0 ] || exit 1
echo "xml_attribute: ${#names[@]} cases"
