/*
 * Shows styled text that the user can select and copy, and wraps it to the width of the view. Text
 * passes from characters with font and colour sections to atoms, which are words, spaces or line
 * breaks within one section, and then to pieces placed in rows. Text added at the end lays out the
 * last paragraph again, while other insertions and a new width lay out everything. Row coordinates
 * start at 0 with the first row; painting and mouse positions are shifted to them by the indents
 * and the scroll position.
 */
#include "lua_editor/TreskTextEditor.h"

#include "foundation/TreskClipboard.h"
#include "foundation/TreskDialogs.h"

#include <algorithm>

/** Paints the rows in view; clicks go through to the editor. */
class TreskTextEditor::Content : public juce::Component
{
public:
    explicit Content (TreskTextEditor& o) : owner (o)
    {
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
    }

    void paint (juce::Graphics& g) override
    {
        // After the shift the clip bounds are relative to the first row, which is what drawRows
        // expects.
        g.setOrigin (leftIndent, topIndent);
        owner.drawRows (g, g.getClipBounds());
    }

private:
    TreskTextEditor& owner;
};

/** A viewport that tells the editor when the visible width changes. */
class TreskTextEditor::Scroller : public juce::Viewport
{
public:
    explicit Scroller (TreskTextEditor& o) : owner (o) {}

    void visibleAreaChanged (const juce::Rectangle<int>&) override
    {
        // Showing the scroll bar narrows the view, which may lay out again.
        if (! reentrant)
        {
            // Laying out resizes the content, which can make the viewport call this again; the
            // flag stops that inner call, and the setter clears it on leaving.
            const juce::ScopedValueSetter<bool> guard (reentrant, true);
            owner.updateLayoutForWidth();
        }
    }

private:
    TreskTextEditor& owner;
    bool reentrant = false;
};

namespace
{
    bool paneIsLineBreak (juce::juce_wchar c) noexcept { return c == '\n' || c == '\r'; }

    bool paneIsSpace (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isWhitespace (c) && ! paneIsLineBreak (c);
    }

    // The small tolerance lets text that ends exactly at the limit stay: with a width of 100, a
    // right edge of 100 fits and 100.01 wraps.
    bool paneShouldWrap (float x, float wrapWidth) noexcept { return x - 0.0001f >= wrapWidth; }
}

TreskTextEditor::TreskTextEditor (const juce::String& componentName)
    : juce::Component (componentName)
{
    content = std::make_unique<Content> (*this);
    viewport = std::make_unique<Scroller> (*this);
    viewport->setViewedComponent (content.get(), false);
    viewport->setScrollBarsShown (true, false);
    viewport->setWantsKeyboardFocus (false);
    addAndMakeVisible (*viewport);

    setMouseCursor (juce::MouseCursor::IBeamCursor);
    setWantsKeyboardFocus (true);
    updateContentSize();
}

// The viewport goes first and lets go of the content without laying it out again.
TreskTextEditor::~TreskTextEditor() = default;

//==============================================================================
void TreskTextEditor::insertText (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    // insertTextAtCaret takes its style from the current font and text colour, so both are swapped
    // for the call and put back afterwards.
    const auto previousColour = findColour (juce::TextEditor::textColourId);
    const auto previousFont = getFont();

    setFont (font);
    setColour (juce::TextEditor::textColourId, colour);
    insertTextAtCaret (text);

    setFont (previousFont);
    setColour (juce::TextEditor::textColourId, previousColour);
}

void TreskTextEditor::insertAttributedText (const juce::AttributedString& text)
{
    const int numRuns = text.getNumAttributes();
    if (numRuns == 0)
        return;

    // Unless the text already ends with a line break, one is added at the end first; this holds
    // for an empty text too. The font and colour of the last run stay current afterwards, unlike
    // in insertText.
    if (chars.empty() || chars.back() != '\n')
    {
        moveCaretToEnd();
        insertTextAtCaret ("\n");
    }

    const auto& source = text.getText();
    auto range = text.getAttribute (0).range;

    // The range lags one run behind, so that text goes in under the style set for it. With runs 0
    // to 5 and 5 to 9, the second round inserts 0 to 5 and then switches style, and the call after
    // the loop inserts 5 to 9.
    for (int i = 0; i < numRuns; ++i)
    {
        const auto& run = text.getAttribute (i);
        if (run.range != range)
            insertTextAtCaret (source.substring (range.getStart(), range.getEnd()));

        range = run.range;
        setFont (run.font);
        setColour (juce::TextEditor::textColourId, run.colour);
    }

    insertTextAtCaret (source.substring (range.getStart(), range.getEnd()));
}

juce::String TreskTextEditor::getLineAt (int index) const
{
    const int length = getTotalNumChars();
    index = juce::jlimit (0, length, index);

    // There is no character at the index equal to the length, so the search then starts at the
    // last one; for an empty text start becomes -1 and is raised to 0 below.
    int start = index < length ? index : length - 1;
    while (start > 0 && chars[(size_t) start] != '\n')
        --start;
    start = juce::jmax (0, start);

    int end = index;
    while (end < length && chars[(size_t) end] != '\n')
        ++end;

    return textOf (start, end - start);
}

juce::Colour TreskTextEditor::getColourAt (int index) const
{
    for (const auto& section : sections)
        if (index >= section.start && index < section.start + section.length)
            return section.colour;

    return {};
}

juce::String TreskTextEditor::getText() const
{
    // The string is built once and reused until textChanged drops it, so a change to the
    // characters has to end there.
    if (! textCacheValid)
    {
        textCache = textOf (0, getTotalNumChars());
        textCacheValid = true;
    }

    return textCache;
}

juce::String TreskTextEditor::textOf (int start, int length) const
{
    // Also keeps an empty vector's data pointer from being read. The characters have no closing
    // zero and the range is not checked here, so callers must pass one inside the text.
    if (length <= 0)
        return {};

    return juce::String (juce::CharPointer_UTF32 (chars.data() + start), (size_t) length);
}

//==============================================================================
void TreskTextEditor::insertTextAtCaret (const juce::String& newText)
{
    const auto text = newText.replace ("\r\n", "\n");
    const auto colour = findColour (juce::TextEditor::textColourId);
    const int total = getTotalNumChars();
    // A selection is replaced; otherwise the text goes in at the caret, limited to the text. An
    // empty text with a selection therefore deletes it.
    const auto replaced = selection.isEmpty() ? juce::Range<int>::emptyRange (juce::jlimit (0, total, caret)) : selection;

    if (replaced.isEmpty() && text.isEmpty())
        return;

    if (replaced.getStart() == total)
    {
        append (text, currentFont, colour);
    }
    else
    {
        // Seldom: text put somewhere else than at the end. Rebuilt as a whole.
        std::vector<juce::juce_wchar> newChars (chars.begin(), chars.begin() + replaced.getStart());
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            newChars.push_back (p.getAndAdvance());
        const int inserted = (int) newChars.size() - replaced.getStart();
        newChars.insert (newChars.end(), chars.begin() + replaced.getEnd(), chars.end());

        std::vector<Section> newSections;
        auto add = [&newSections] (const juce::Font& font, juce::Colour c, int start, int length)
        {
            if (length <= 0)
                return;
            if (! newSections.empty() && newSections.back().font == font && newSections.back().colour == c)
                newSections.back().length += length;
            else
                newSections.push_back ({ font, c, start, length });
        };

        // The sections are cut around the replaced range, and the part after it moves. With one
        // section of 10 characters and 3 to 5 replaced by 4 characters, 0 to 3 stays, the new text
        // takes 3 to 7, and 5 to 10 moves to 5 - 2 + 4 = 7. Neighbours of equal style are joined
        // by add, so a word is not split there.
        for (const auto& s : sections)
        {
            const juce::Range<int> r (s.start, s.start + s.length);
            const auto before = r.getIntersectionWith ({ 0, replaced.getStart() });
            add (s.font, s.colour, before.getStart(), before.getLength());
        }

        add (currentFont, colour, replaced.getStart(), inserted);

        for (const auto& s : sections)
        {
            const juce::Range<int> r (s.start, s.start + s.length);
            const auto after = r.getIntersectionWith ({ replaced.getEnd(), total });
            add (s.font, s.colour, after.getStart() - replaced.getLength() + inserted, after.getLength());
        }

        rebuild (std::move (newChars), std::move (newSections));
    }

    caret = replaced.getStart() + text.length();
    selection = juce::Range<int>::emptyRange (caret);
    // A drag in progress ends here, because its anchor was an index into the old text.
    dragAnchor = -1;
    textChanged();
}

void TreskTextEditor::append (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    const int from = getTotalNumChars();
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    const int length = getTotalNumChars() - from;
    if (length == 0)
        return;

    if (! sections.empty() && sections.back().font == font && sections.back().colour == colour)
        sections.back().length += length;
    else
        sections.push_back ({ font, colour, from, length });

    // Atoms are made from the new characters on, not from the section's start, as the section may
    // already have some. The last paragraph is laid out again as a whole, because its last word
    // may have grown and need another row.
    addAtoms (from, (int) sections.size() - 1);
    layOutFrom (lastParagraphAtom);
}

void TreskTextEditor::rebuild (std::vector<juce::juce_wchar> newChars, std::vector<Section> newSections)
{
    chars = std::move (newChars);
    sections = std::move (newSections);
    atoms.clear();

    for (int i = 0; i < (int) sections.size(); ++i)
        addAtoms (sections[(size_t) i].start, i);

    layOutAll();
}

// Cuts a section from the given index into atoms, each of one kind: a two-letter word, two spaces
// and one letter give atoms of length 2, 2 and 1. Each line break is an atom of its own, and no
// atom reaches into another section.
void TreskTextEditor::addAtoms (int from, int sectionIndex)
{
    const auto& section = sections[(size_t) sectionIndex];
    const int end = section.start + section.length;
    int i = from;

    while (i < end)
    {
        const auto c = chars[(size_t) i];
        Atom atom;
        atom.start = i;
        atom.section = sectionIndex;

        if (paneIsLineBreak (c))
        {
            atom.kind = AtomKind::newLine;
            ++i;
        }
        else if (paneIsSpace (c))
        {
            atom.kind = AtomKind::space;
            while (i < end && paneIsSpace (chars[(size_t) i]))
                ++i;
        }
        else
        {
            atom.kind = AtomKind::word;
            while (i < end && ! juce::CharacterFunctions::isWhitespace (chars[(size_t) i]))
                ++i;
        }

        atom.length = i - atom.start;

        // A word continuing the last one of the same section becomes part of it.
        if (atom.kind == AtomKind::word && atom.start == from && ! atoms.empty() && atoms.back().kind == AtomKind::word
            && atoms.back().section == sectionIndex && atoms.back().start + atoms.back().length == from)
        {
            auto& last = atoms.back();
            last.length += atom.length;
            // The joined word is measured as a whole, since kerning can make its width differ from
            // the sum of the parts.
            last.width = section.font.getStringWidthFloat (textOf (last.start, last.length));
            continue;
        }

        if (atom.kind != AtomKind::newLine)
            atom.width = section.font.getStringWidthFloat (textOf (atom.start, atom.length));

        atoms.push_back (atom);
    }
}

//==============================================================================
float TreskTextEditor::getWrapWidth() const
{
    // At least 1 so that wrapping works before the component has a size; a negative laidOutWidth
    // can then mean that nothing was laid out yet.
    return (float) juce::jmax (1, viewport->getMaximumVisibleWidth() - leftIndent - rightEdgeSpace);
}

void TreskTextEditor::layOutAll()
{
    rows.clear();
    pieces.clear();
    // layOutFrom keeps the rows before lastParagraphRow, so both marks go back to 0 before it
    // runs.
    lastParagraphAtom = 0;
    lastParagraphRow = 0;
    laidOutWidth = getWrapWidth();
    layOutFrom (0);
}

void TreskTextEditor::finishRow (Row& row, int end)
{
    // Takes the pieces from firstPiece to the end of the list, so a row must be finished before
    // pieces of the next are added. Fonts of height 12 and 20 make a row of 20, and the next row
    // starts 20 lower. A line break piece gives a blank line its height.
    row.end = end;
    row.height = 0.0f;
    row.descent = 0.0f;

    for (size_t p = (size_t) row.firstPiece; p < pieces.size(); ++p)
    {
        const auto& font = sections[(size_t) pieces[p].section].font;
        row.height = juce::jmax (row.height, font.getHeight());
        row.descent = juce::jmax (row.descent, font.getDescent());
    }

    rows.push_back (row);

    Row next;
    next.start = end;
    next.firstPiece = (int) pieces.size();
    next.y = row.y + row.height;
    row = next;
}

void TreskTextEditor::layOutFrom (int firstAtom)
{
    // Rows before the paragraph stay as they are.
    const auto keptRows = (size_t) juce::jmin (lastParagraphRow, (int) rows.size());
    // firstAtom must be the atom that opens this row: pieces from it on are dropped and placed
    // anew.
    const auto keptPieces = keptRows < rows.size() ? (size_t) rows[keptRows].firstPiece : pieces.size();
    rows.resize (keptRows);
    pieces.resize (keptPieces);

    // Later appends use the stored width rather than the present one, so that new rows wrap like
    // the kept ones; a changed width is handled by updateLayoutForWidth.
    if (laidOutWidth < 0.0f)
        laidOutWidth = getWrapWidth();
    const float wrapWidth = laidOutWidth;

    Row row;
    row.firstPiece = (int) pieces.size();
    row.y = rows.empty() ? 0.0f : rows.back().y + rows.back().height;
    row.start = firstAtom < (int) atoms.size() ? atoms[(size_t) firstAtom].start : getTotalNumChars();

    float x = 0.0f;
    auto rowIsEmpty = [this, &row] { return (int) pieces.size() == row.firstPiece; };
    auto place = [this] (const Atom& a, int start, int length, float left, float right)
    {
        pieces.push_back ({ start, length, left, right, a.section, a.kind });
    };

    for (int i = firstAtom; i < (int) atoms.size(); ++i)
    {
        const auto& atom = atoms[(size_t) i];

        if (atom.kind == AtomKind::newLine)
        {
            // The break takes no width but belongs to the row it ends. The marks then point past
            // it, which may be one past the last atom, so that the next append starts a fresh row
            // there.
            place (atom, atom.start, atom.length, x, x);
            finishRow (row, atom.start + atom.length);
            x = 0.0f;
            lastParagraphAtom = i + 1;
            lastParagraphRow = (int) rows.size();
            continue;
        }

        if (atom.kind == AtomKind::space)
        {
            // White space stays at the end of a row, cut to the wrap width.
            auto right = x + atom.width;
            if (paneShouldWrap (right, wrapWidth))
                right = juce::jmax (x, juce::jmin (right, wrapWidth));
            place (atom, atom.start, atom.length, x, right);
            x = right;
            continue;
        }

        // A word that spans sections wraps as a whole.
        if (i == firstAtom || atoms[(size_t) i - 1].kind != AtomKind::word)
        {
            // Moving the word helps if it fits in a row of its own. With a wrap width of 100 and x
            // at 60, parts of 30 and 20 go down together; parts of 70 and 50 do not fit in one
            // row, and are broken between sections below.
            float wordWidth = atom.width;
            for (auto j = (size_t) i + 1; j < atoms.size() && atoms[j].kind == AtomKind::word; ++j)
                wordWidth += atoms[j].width;

            if (! rowIsEmpty() && paneShouldWrap (x + wordWidth, wrapWidth) && ! paneShouldWrap (wordWidth, wrapWidth))
            {
                finishRow (row, atom.start);
                x = 0.0f;
            }
        }

        if (paneShouldWrap (x + atom.width, wrapWidth))
        {
            if (! rowIsEmpty())
            {
                finishRow (row, atom.start);
                x = 0.0f;
            }

            if (paneShouldWrap (atom.width, wrapWidth))
            {
                placeLongWord (atom, x, row, wrapWidth);
                continue;
            }
        }

        place (atom, atom.start, atom.length, x, x + atom.width);
        x += atom.width;
    }

    // Text that ends with a line break leaves no open row, so the empty last line has no Row;
    // getTextHeight and scrollToCaret reckon its place from the last row.
    if (! rowIsEmpty())
    {
        finishRow (row, getTotalNumChars());
        lastParagraphRow = juce::jmin (lastParagraphRow, (int) rows.size());
    }
}

void TreskTextEditor::placeLongWord (const Atom& atom, float& x, Row& row, float wrapWidth)
{
    // Broken where the glyphs reach the wrap width, at least one character a row.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (sections[(size_t) atom.section].font, textOf (atom.start, atom.length), 0.0f, 0.0f);
    // A font may give fewer glyphs than characters; the characters beyond the last glyph go into
    // one final piece of width 0.
    const int count = juce::jmin (glyphs.getNumGlyphs(), atom.length);

    int from = 0;
    while (from < atom.length)
    {
        const float left = from < count ? glyphs.getGlyph (from).getLeft() : 0.0f;
        int split = from;
        while (split < count && ! paneShouldWrap (glyphs.getGlyph (split).getRight() - left, wrapWidth))
            ++split;

        // With glyphs 40 wide and a wrap width of 100, two fit, so a word of 4 becomes two pieces.
        // A glyph wider than the row still moves from on by one, which keeps the loop from running
        // forever. The last piece leaves its row open, and the following text continues at x.
        const int end = from >= count ? atom.length : juce::jmax (from + 1, split);
        const float width = end <= count ? glyphs.getGlyph (end - 1).getRight() - left : 0.0f;

        pieces.push_back ({ atom.start + from, end - from, 0.0f, width, atom.section, atom.kind });
        x = width;
        from = end;

        if (from < atom.length)
        {
            finishRow (row, atom.start + from);
            x = 0.0f;
        }
    }
}

//==============================================================================
void TreskTextEditor::textChanged()
{
    textCacheValid = false;
    // The content gets its new height before scrolling, because the viewport limits its position
    // to the size of the content.
    updateContentSize();
    content->repaint();
    scrollToCaret();
}

void TreskTextEditor::updateContentSize()
{
    content->setSize (juce::jmax (1, viewport->getMaximumVisibleWidth()), getTextHeight());
}

void TreskTextEditor::updateLayoutForWidth()
{
    // A scroll bar that comes or goes changes the width again: a few rounds at most.
    for (int round = 0; round < 3 && getWrapWidth() != laidOutWidth; ++round)
    {
        layOutAll();
        updateContentSize();
    }

    if (content->getWidth() != juce::jmax (1, viewport->getMaximumVisibleWidth()))
        updateContentSize();
}

int TreskTextEditor::getTextHeight() const
{
    if (rows.empty())
        return juce::roundToInt (chars.empty() ? currentFont.getHeight() : 0.0f) + topIndent;

    const auto& last = rows.back();
    auto bottom = last.y + last.height;
    // The caret can stand on the empty line after a final break, so that line is given the height
    // of the last row.
    if (chars.back() == '\n')
        bottom += last.height;

    return juce::roundToInt (bottom) + topIndent;
}

void TreskTextEditor::scrollToCaret()
{
    float top = 0.0f, height = currentFont.getHeight();

    if (! rows.empty())
    {
        const auto& last = rows.back();
        if (caret >= getTotalNumChars() && chars.back() == '\n')
        {
            top = last.y + last.height;
            height = last.height;
        }
        else
        {
            const auto& row = rows[(size_t) rowOfIndex (caret)];
            top = row.y;
            height = row.height;
        }
    }

    const int caretTop = juce::roundToInt (top) + topIndent;
    const int caretBottom = juce::roundToInt (top + height) + topIndent;
    const int viewHeight = viewport->getMaximumVisibleHeight();
    auto viewY = viewport->getViewPositionY();

    // Scrolls by the least that shows the caret, with 2 pixels below it: in a view of 0 to 100, a
    // caret bottom of 130 gives 32. A caret above the view is put at the top edge.
    if (caretTop < viewY)
        viewY = caretTop;
    else if (caretBottom + 2 > viewY + viewHeight)
        viewY = caretBottom + 2 - viewHeight;

    viewport->setViewPosition (0, juce::jmax (0, viewY));
}

juce::Range<int> TreskTextEditor::getVisibleTextRange() const
{
    // The range is vertical, in pixels from the top of the first row, and not one of character
    // indices; at the top of the text it starts at -topIndent.
    const int top = viewport->getViewPositionY() - topIndent;
    return { top, top + viewport->getMaximumVisibleHeight() };
}

//==============================================================================
void TreskTextEditor::clear()
{
    chars.clear();
    sections.clear();
    atoms.clear();
    pieces.clear();
    rows.clear();
    lastParagraphAtom = 0;
    lastParagraphRow = 0;
    caret = 0;
    selection = {};
    dragAnchor = -1;
    textChanged();
}

void TreskTextEditor::moveCaretToEnd()
{
    caret = getTotalNumChars();
    setHighlightedRegion (juce::Range<int>::emptyRange (caret));
}

void TreskTextEditor::moveCaretToTop (bool selecting)
{
    // The anchor is the end of the selection away from the caret: with 3 to 8 selected, a caret at
    // 8 leaves 0 to 3 selected and a caret at 3 leaves 0 to 8.
    const int anchor = selection.isEmpty() ? caret : (caret == selection.getStart() ? selection.getEnd() : selection.getStart());
    caret = 0;
    setHighlightedRegion (selecting ? juce::Range<int>::between (anchor, 0) : juce::Range<int>());
}

void TreskTextEditor::setHighlightedRegion (juce::Range<int> range)
{
    const auto limited = range.getIntersectionWith ({ 0, getTotalNumChars() });
    if (limited != selection)
    {
        selection = limited;
        content->repaint();
    }
}

juce::String TreskTextEditor::getHighlightedText() const
{
    return textOf (selection.getStart(), selection.getLength());
}

void TreskTextEditor::selectAll()
{
    caret = getTotalNumChars();
    setHighlightedRegion ({ 0, caret });
}

void TreskTextEditor::copy()
{
    if (! selection.isEmpty())
        TreskClipboard::get().copyText (getHighlightedText());
}

//==============================================================================
juce::Point<int> TreskTextEditor::getTextOrigin() const
{
    return { border.getLeft() + leftIndent - viewport->getViewPositionX(),
             border.getTop() + topIndent - viewport->getViewPositionY() };
}

int TreskTextEditor::rowAtY (float y) const
{
    // Finds the first row below y and steps back one. With rows at 0, 20 and 40, a y of 25 gives
    // row 1; values above the first row give row 0. Without rows the result is 0 too, which is no
    // valid row, so callers must check.
    const auto after = std::upper_bound (rows.begin(), rows.end(), y, [] (float v, const Row& r) { return v < r.y; });
    return juce::jmax (0, (int) (after - rows.begin()) - 1);
}

int TreskTextEditor::rowOfIndex (int index) const
{
    const auto after = std::upper_bound (rows.begin(), rows.end(), index, [] (int v, const Row& r) { return v < r.start; });
    return juce::jmax (0, (int) (after - rows.begin()) - 1);
}

int TreskTextEditor::pieceEnd (int row) const
{
    return row + 1 < (int) rows.size() ? rows[(size_t) row + 1].firstPiece : (int) pieces.size();
}

float TreskTextEditor::indexToX (const Piece& piece, int index) const
{
    // Indices outside the piece give its edges, which lets callers pass a whole selection that
    // spans many pieces.
    if (index <= piece.start)
        return piece.x;
    if (index >= piece.start + piece.length)
        return piece.right;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (sections[(size_t) piece.section].font, textOf (piece.start, piece.length), piece.x, 0.0f);
    const int at = index - piece.start;
    return at < glyphs.getNumGlyphs() ? juce::jmin (piece.right, glyphs.getGlyph (at).getLeft()) : piece.right;
}

int TreskTextEditor::xToIndex (const Piece& piece, float x) const
{
    if (x <= piece.x || piece.kind == AtomKind::newLine)
        return piece.start;
    if (x >= piece.right)
        return piece.start + piece.length;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (sections[(size_t) piece.section].font, textOf (piece.start, piece.length), piece.x, 0.0f);

    int j = 0;
    for (const int n = juce::jmin (glyphs.getNumGlyphs(), piece.length); j < n; ++j)
    {
        const auto& glyph = glyphs.getGlyph (j);
        // The middle of the glyph decides: between 10 and 20, an x of 14 gives the index before it
        // and 16 the one after.
        if ((glyph.getLeft() + glyph.getRight()) / 2 > x)
            break;
    }

    return piece.start + j;
}

int TreskTextEditor::indexAtTextPosition (float x, float y) const
{
    if (rows.empty())
        return getTotalNumChars();

    y = juce::jmax (0.0f, y);
    const auto& last = rows.back();
    if (y >= last.y + last.height)
        return getTotalNumChars();

    const int r = rowAtY (y);
    for (int p = rows[(size_t) r].firstPiece; p < pieceEnd (r); ++p)
    {
        const auto& piece = pieces[(size_t) p];
        // A line break piece answers with its own start, so a click to the right of a line lands
        // before the break and not on the next line.
        if (x <= piece.x || piece.kind == AtomKind::newLine)
            return piece.start;
        if (x < piece.right)
            return xToIndex (piece, x);
    }

    // Past the end of a wrapped row: its last character.
    return r + 1 < (int) rows.size() ? juce::jmax (0, rows[(size_t) r + 1].start - 1) : getTotalNumChars();
}

int TreskTextEditor::getTextIndexAt (int x, int y) const
{
    const auto origin = getTextOrigin();
    return indexAtTextPosition ((float) (x - origin.x), (float) (y - origin.y));
}

juce::RectangleList<int> TreskTextEditor::getTextBounds (juce::Range<int> range) const
{
    juce::RectangleList<int> bounds;

    for (int r = rowOfIndex (range.getStart()); r < (int) rows.size() && rows[(size_t) r].start <= range.getEnd(); ++r)
    {
        const auto& row = rows[(size_t) r];
        for (int p = row.firstPiece; p < pieceEnd (r); ++p)
        {
            const auto& piece = pieces[(size_t) p];
            if (! range.intersects ({ piece.start, piece.start + piece.length }))
                continue;

            const auto left = indexToX (piece, range.getStart());
            const auto right = indexToX (piece, range.getEnd());
            bounds.add (juce::Rectangle<float> (left, row.y, right - left, row.height).getSmallestIntegerContainer());
        }
    }

    bounds.offsetAll (getTextOrigin());
    return bounds;
}

//==============================================================================
void TreskTextEditor::drawRows (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    if (rows.empty())
        return;

    // Painting starts at the row under the top of the clip and stops at the first one below it, so
    // long texts cost no more than their visible part.
    const int first = rowAtY ((float) clip.getY());
    auto inClip = [&clip, this] (int r) { return r < (int) rows.size() && rows[(size_t) r].y < (float) clip.getBottom(); };

    if (! selection.isEmpty())
    {
        g.setColour (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (hasKeyboardFocus (true) ? 1.0f : 0.5f));

        // The rectangles are rounded outwards and may overlap by a pixel. The list removes
        // overlaps and is filled in one go, so a translucent highlight does not get darker where
        // pieces meet.
        juce::RectangleList<int> marked;
        for (int r = first; inClip (r); ++r)
            for (int p = rows[(size_t) r].firstPiece; p < pieceEnd (r); ++p)
            {
                const auto& piece = pieces[(size_t) p];
                if (selection.intersects ({ piece.start, piece.start + piece.length }))
                {
                    const auto left = indexToX (piece, selection.getStart());
                    const auto right = indexToX (piece, selection.getEnd());
                    const auto& row = rows[(size_t) r];
                    marked.add (juce::Rectangle<float> (left, row.y, right - left, row.height).getSmallestIntegerContainer());
                }
            }

        g.fillPath (marked.toPath());
    }

    const auto selectedTextColour = findColour (juce::TextEditor::highlightedTextColourId);

    for (int r = first; inClip (r); ++r)
    {
        const auto& row = rows[(size_t) r];
        // One baseline for the whole row, set by the largest descent, keeps words in different
        // fonts level.
        const auto baseline = (float) juce::roundToInt (row.y + row.height - row.descent);

        for (int p = row.firstPiece; p < pieceEnd (r); ++p)
        {
            const auto& piece = pieces[(size_t) p];
            if (piece.kind != AtomKind::word)
                continue;

            const auto& section = sections[(size_t) piece.section];
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (section.font, textOf (piece.start, piece.length), piece.x, baseline);

            if (! selection.intersects ({ piece.start, piece.start + piece.length }))
            {
                g.setColour (section.colour);
                glyphs.draw (g);
                continue;
            }

            // Selected glyphs in the highlighted text colour, the others in their own.
            const int from = juce::jmax (0, selection.getStart() - piece.start);
            // For a piece starting at 10 with 11 to 13 selected, from is 1 and to is 3. The
            // selected glyphs lose their tail first, as removing the head would shift the indices.
            const int to = juce::jmin (piece.length, selection.getEnd() - piece.start);

            juce::GlyphArrangement after (glyphs), before (glyphs);
            after.removeRangeOfGlyphs (0, to);
            before.removeRangeOfGlyphs (from, -1);
            glyphs.removeRangeOfGlyphs (to, -1);
            glyphs.removeRangeOfGlyphs (0, from);

            g.setColour (section.colour);
            after.draw (g);
            before.draw (g);
            g.setColour (selectedTextColour);
            glyphs.draw (g);
        }
    }
}

void TreskTextEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TextEditor::backgroundColourId));
}

void TreskTextEditor::paintOverChildren (juce::Graphics& g)
{
    if (isEnabled())
    {
        g.setColour (findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, getWidth(), getHeight());
    }
}

void TreskTextEditor::resized()
{
    viewport->setBounds (border.subtractedFrom (getLocalBounds()));
    viewport->setSingleStepSizes (16, juce::roundToInt (currentFont.getHeight()));
    updateLayoutForWidth();
}

void TreskTextEditor::lookAndFeelChanged() { repaint(); }
void TreskTextEditor::colourChanged() { repaint(); }

//==============================================================================
void TreskTextEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    if (event.mods.isPopupMenu())
    {
        showMenu();
        return;
    }

    const int index = getTextIndexAt (event.getPosition());
    // A shift click keeps the end of the selection away from the caret: with 3 to 8 selected and
    // the caret at 8, a click at 12 selects 3 to 12. Without a selection the click itself is the
    // anchor.
    dragAnchor = event.mods.isShiftDown() && ! selection.isEmpty() ? (caret == selection.getStart() ? selection.getEnd()
                                                                                                  : selection.getStart())
                                                                   : index;
    caret = index;
    setHighlightedRegion (juce::Range<int>::between (dragAnchor, index));
}

void TreskTextEditor::mouseDrag (const juce::MouseEvent& event)
{
    // The anchor is -1 after a release and after the text was changed or cleared during the drag;
    // dragging then does nothing until the next press.
    if (event.eventComponent != this || dragAnchor < 0 || event.mods.isPopupMenu())
        return;

    caret = getTextIndexAt (event.getPosition());
    setHighlightedRegion (juce::Range<int>::between (dragAnchor, caret));
}

void TreskTextEditor::mouseUp (const juce::MouseEvent&)
{
    dragAnchor = -1;
}

void TreskTextEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A wheel move the viewport has no use for goes to the base class, which passes it on to the
    // parent.
    if (! viewport->useMouseWheelMoveIfNeeded (event.getEventRelativeTo (viewport.get()), wheel))
        juce::Component::mouseWheelMove (event, wheel);
}

bool TreskTextEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool command = mods.isCommandDown() && ! mods.isAltDown();
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    if (command && code == 'a')
    {
        selectAll();
        return true;
    }

    if ((command && code == 'c') || (command && key.getKeyCode() == juce::KeyPress::insertKey))
    {
        copy();
        return true;
    }

    return false;
}

void TreskTextEditor::showMenu()
{
    // Ids start at 1 because a popup menu does not accept 0 as an item id.
    enum { copyItem = 1, selectAllItem = 2 };

    juce::PopupMenu menu;
    menu.addItem (copyItem, "Copy", ! selection.isEmpty());
    menu.addItem (selectAllItem, "Select All");

    switch (TreskDialogs::get().showPopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (this)))
    {
        case copyItem:      copy(); break;
        case selectAllItem: selectAll(); break;
        default:            break;
    }
}
