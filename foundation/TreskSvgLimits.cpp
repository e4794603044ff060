/*
 * Decides whether an SVG document can go to the framework's reader, and makes the drawable when it
 * can. The check flattens the element tree into a Graph whose edges are children and references,
 * computes what it would expand to without expanding it, and only then looks at the numbers and
 * images of the elements. Style rules are not matched to elements; their references are counted
 * broadly instead. Nothing is kept between calls.
 */
#include "foundation/TreskSvgLimits.h"

#include "foundation/TreskImageHeader.h"
#include "foundation/TreskUtilities.h"

#include <map>
#include <vector>

namespace
{
    using juce::int64;
    using juce::String;
    using juce::XmlElement;

    /** The ids that url(#id) references in the text name. */
    void addUrlReferences (const String& text, juce::StringArray& ids)
    {
        for (int start = text.indexOfIgnoreCase ("url("); start >= 0; start = text.indexOfIgnoreCase (start + 4, "url("))
        {
            const auto rest = text.substring (start + 4);
            const auto end = rest.indexOfChar (')');
            // url( '#a' ) gives the id a: blanks are trimmed both outside and inside the quotes.
            // Without a closing bracket the rest of the text is taken.
            const auto inside = (end >= 0 ? rest.substring (0, end) : rest).trim().unquoted().trim();

            if (inside.startsWithChar ('#'))
                ids.add (inside.substring (1).trim());
        }
    }

    /** The largest magnitude among the numbers written in the text (as
        the reader reads them: digits with a point and an exponent). */
    double largestNumber (const String& text)
    {
        double largest = 0.0;
        auto p = text.getCharPointer();

        while (! p.isEmpty())
        {
            const auto c = *p;
            // A sign does not start a number, so "-10.5" is read from its first digit as 10.5 and
            // the result is a magnitude.
            const bool starts = (c >= '0' && c <= '9') || (c == '.' && p[1] >= '0' && p[1] <= '9');

            if (! starts)
            {
                ++p;
                continue;
            }

            auto end = p;
            const auto value = std::abs (juce::CharacterFunctions::readDoubleValue (end));
            // NaN compares false with everything, so the caller's test against maxNumber would not
            // catch it; as infinity it is refused.
            largest = juce::jmax (largest, value != value ? std::numeric_limits<double>::infinity() : value);
            p = end != p ? end : p + 1;
        }

        return largest;
    }

    bool isLink (const String& name)
    {
        return name == "href" || name.endsWith (":href");
    }

    /** The ids an element names: links to "#id" and url(#id) in any
        attribute. */
    juce::StringArray referencesOf (const XmlElement& e)
    {
        juce::StringArray ids;

        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto& value = e.getAttributeValue (i);

            if (isLink (e.getAttributeName (i)) && value.startsWithChar ('#'))
                ids.add (value.substring (1));

            addUrlReferences (value, ids);
        }

        return ids;
    }

    /** The bytes of an image that the reader would decode for the element's
        link, as far as its header goes: an embedded PNG or JPEG, or the start
        of a file it would open. */
    juce::MemoryBlock imageBytesOf (const XmlElement& image)
    {
        juce::MemoryBlock bytes;
        const auto link = image.getStringAttribute ("xlink:href");

        if (link.startsWith ("data:"))
        {
            const auto comma = link.indexOf (",");
            // "data:image/png;base64,AAAA" gives "image/png;base64" here, and the part after the
            // semicolon is compared. Without a comma the format is empty and no bytes come back.
            const auto format = link.substring (5, comma).trim();
            const auto semicolon = format.indexOf (";");

            if (format.substring (semicolon + 1).trim().equalsIgnoreCase ("base64"))
            {
                // The stream trims the block to the bytes written when it is destroyed, so it has
                // to end before bytes is returned.
                juce::MemoryOutputStream decoded (bytes, false);
                juce::Base64::convertFromBase64 (decoded, link.substring (comma + 1).removeCharacters ("\t\n\r "));
            }

            return bytes;
        }

        // Where the reader looks for it, for a document read without a file.
        constexpr int headerBytes = 1 << 20;
        const auto file = juce::File().getParentDirectory().getChildFile (link);

        if (link.isNotEmpty() && file.existsAsFile())
            if (auto in = file.createInputStream())
                in->readIntoMemoryBlock (bytes, headerBytes);

        return bytes;
    }

    // edges[i] holds indices into elements for elements[i], and index 0 is the root. The pointers
    // borrow from the XML tree, which must outlive the graph.
    struct Graph
    {
        std::vector<const XmlElement*> elements;
        std::vector<std::vector<int>> edges;   // children, then the elements referred to
    };

    /** Every element with its children, references and style-sheet references. */
    Graph buildGraph (const XmlElement& root)
    {
        Graph g;
        std::vector<int> parents;

        // An explicit stack, so deep nesting costs heap instead of call stack. A parent gets its
        // index before its children are pushed, which lets each child add the edge that leads to
        // it.
        for (std::vector<std::pair<const XmlElement*, int>> pending { { &root, -1 } }; ! pending.empty();)
        {
            const auto [element, parent] = pending.back();
            pending.pop_back();

            const auto index = (int) g.elements.size();
            g.elements.push_back (element);
            g.edges.emplace_back();

            if (parent >= 0)
                g.edges[(size_t) parent].push_back (index);

            for (auto* child : element->getChildIterator())
                if (! child->isTextElement())
                    pending.emplace_back (child, index);
        }

        // Duplicate ids are all kept: a reference gets an edge to every element with that id, so
        // the count holds whichever one the reader takes.
        std::multimap<String, int> ids;
        juce::StringArray sheetIds;

        for (size_t i = 0; i < g.elements.size(); ++i)
        {
            auto* e = g.elements[i];

            if (e->hasAttribute ("id"))
                ids.emplace (e->getStringAttribute ("id"), (int) i);

            if (e->hasTagNameIgnoringNamespace ("style"))
                addUrlReferences (e->getAllSubText(), sheetIds);
        }

        // Needs the finished id map, because a reference may name an element further on. An id
        // that no element has adds no edge.
        for (size_t i = 0; i < g.elements.size(); ++i)
        {
            auto named = referencesOf (*g.elements[i]);

            if (g.elements[i]->hasAttribute ("class"))
                named.addArray (sheetIds);

            for (auto& id : named)
                for (auto [target, end] = ids.equal_range (id); target != end; ++target)
                    g.edges[i].push_back (target->second);
        }

        return g;
    }

    /** How many elements the graph comes to from its root with every edge
        followed (at most cap + 1); -1 when an element leads back to itself. */
    int64 expandedSize (const Graph& g, int64 cap)
    {
        // An open node lies on the current path, so meeting it again is a loop. A done one is
        // merely shared, and its size is already known.
        enum { unseen, open, done };
        std::vector<char> state (g.elements.size(), unseen);
        std::vector<int64> size (g.elements.size(), 0);

        for (std::vector<std::pair<int, size_t>> path { { 0, 0 } }; ! path.empty();)
        {
            auto& [node, next] = path.back();
            state[(size_t) node] = open;

            if (next < g.edges[(size_t) node].size())
            {
                // next is advanced before the push below: emplace_back may move the storage of
                // path, after which node and next must not be used.
                const auto target = g.edges[(size_t) node][next++];

                if (state[(size_t) target] == open)
                    return -1;

                if (state[(size_t) target] == unseen)
                    path.emplace_back (target, 0);

                continue;
            }

            // Two edges to a node of size 3 give 1 + 3 + 3 = 7. The clamp at each addition
            // prevents overflow, since sizes can double per level: 20 levels that each use the
            // next one twice, above a single leaf, would come to 2^21 - 1.
            int64 total = 1;
            for (auto target : g.edges[(size_t) node])
                total = juce::jmin (cap + 1, total + size[(size_t) target]);

            size[(size_t) node] = total;
            state[(size_t) node] = done;
            path.pop_back();
        }

        return size[0];
    }
}

juce::String TreskSvgLimits::check (const juce::XmlElement& svg, size_t maxImageBytes)
{
    const auto graph = buildGraph (svg);
    const auto size = expandedSize (graph, maxExpandedElements);

    if (size < 0)
        return "an element refers back to itself";

    if (size > maxExpandedElements)
        return "its references expand it past " + String (maxExpandedElements) + " elements";

    for (auto* e : graph.elements)
    {
        for (int i = 0; i < e->getNumAttributes(); ++i)
        {
            const auto& name = e->getAttributeName (i);

            // Ids, classes and links are names, in which digits are no measures. A number of
            // exactly maxNumber still passes.
            if (name != "id" && name != "class" && ! isLink (name) && largestNumber (e->getAttributeValue (i)) > maxNumber)
                return "a number beyond " + String (maxNumber);
        }

        if (e->hasTagNameIgnoringNamespace ("style") && largestNumber (e->getAllSubText()) > maxNumber)
            return "a number beyond " + String (maxNumber);

        if (e->hasTagNameIgnoringNamespace ("image"))
        {
            const auto bytes = imageBytesOf (*e);

            if (! TreskImageHeader::fits (bytes.getData(), bytes.getSize(), maxImageBytes))
                return "an image announces more pixels than it may have";
        }
    }

    return {};
}

std::unique_ptr<juce::Drawable> TreskSvgLimits::createDrawable (const juce::String& text, size_t maxImageBytes)
{
    const auto svg = TreskXmlLimits::parse (text);

    // The reason for a refusal is dropped here; a caller that wants to show it has to call check()
    // itself.
    if (svg == nullptr || check (*svg, maxImageBytes).isNotEmpty())
        return {};

    return juce::Drawable::createFromSVG (*svg);
}
