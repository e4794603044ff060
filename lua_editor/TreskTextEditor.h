#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** The script editor's output pane: read-only, multi-line, word-wrapped text
    made of runs in fonts and colours of their own.

    Text is appended far more often than anything else happens to it, so
    appending costs in proportion to the appended text: the text is kept as an
    array of characters, words are measured once, only the last paragraph is
    laid out again, and painting and hit-testing find rows by binary search.
    Everything is laid out again only when the wrap width changes.

    Looks and measures like the framework's read-only text editor (same
    indents, border, atoms and line heights) and uses its colour ids. The user
    can select with the mouse, Control+A and Control+C copy through the
    program's clipboard, a right click offers "Copy" and "Select All". */
class TreskTextEditor : public juce::Component
{
public:
    explicit TreskTextEditor (const juce::String& componentName);
    ~TreskTextEditor() override;

    /** Inserts the text at the caret in that font and colour; the editor's
        font and text colour stay as they were. */
    void insertText (const juce::String& text, const juce::Font& font, juce::Colour colour);

    /** Inserts the runs of the attributed text, starting on a new line; the
        editor keeps the last run's font and colour. A text without runs inserts
        nothing. */
    void insertAttributedText (const juce::AttributedString& text);

    /** The line around the character index, with the line break before it. */
    juce::String getLineAt (int index) const;

    /** Inserts at the caret in the current font and text colour, replacing
        the selection; the caret ends after the text. */
    void insertTextAtCaret (const juce::String& text);

    juce::String getText() const;
    int getTotalNumChars() const noexcept { return (int) chars.size(); }

    /** The colour the character at the index is drawn in; transparent
        black outside the text. */
    juce::Colour getColourAt (int index) const;

    /** Empties text, layout and selection. */
    void clear();

    void moveCaretToEnd();
    void moveCaretToTop (bool selecting);
    int getCaretPosition() const noexcept { return caret; }

    void setFont (const juce::Font& font) { currentFont = font; }
    juce::Font getFont() const { return currentFont; }

    bool isReadOnly() const noexcept { return true; }
    bool isMultiLine() const noexcept { return true; }

    juce::Range<int> getHighlightedRegion() const noexcept { return selection; }
    void setHighlightedRegion (juce::Range<int> range);
    juce::String getHighlightedText() const;
    void selectAll();

    /** Copies the selection to the clipboard; nothing when it is empty. */
    void copy();

    /** The character index at a point of this component. */
    int getTextIndexAt (int x, int y) const;
    int getTextIndexAt (juce::Point<int> point) const { return getTextIndexAt (point.x, point.y); }

    /** Where the characters of the range are, in this component. */
    juce::RectangleList<int> getTextBounds (juce::Range<int> range) const;

    /** The height of the laid-out text with the top indent. */
    int getTextHeight() const;

    /** The part of the text shown, as a vertical range of text pixels. */
    juce::Range<int> getVisibleTextRange() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

private:
    /** Text in one font and colour; neighbours always differ. */
    struct Section
    {
        juce::Font font;
        juce::Colour colour;
        int start = 0, length = 0;
    };

    enum class AtomKind : juce::uint8 { word, space, newLine };

    /** A word, a run of white space or a line break, never broken across
        sections. */
    struct Atom
    {
        int start = 0, length = 0;
        float width = 0.0f;
        int section = 0;
        AtomKind kind = AtomKind::word;
    };

    /** An atom, or a piece of a word too long for a row, placed on a row. */
    struct Piece
    {
        int start = 0, length = 0;
        float x = 0.0f, right = 0.0f;
        int section = 0;
        AtomKind kind = AtomKind::word;
    };

    struct Row
    {
        int start = 0, end = 0;       // characters
        int firstPiece = 0;
        float y = 0.0f, height = 0.0f, descent = 0.0f;
    };

    class Content;
    class Scroller;

    juce::String textOf (int start, int length) const;
    void append (const juce::String& text, const juce::Font& font, juce::Colour colour);
    void rebuild (std::vector<juce::juce_wchar> newChars, std::vector<Section> newSections);
    void addAtoms (int from, int sectionIndex);
    void layOutFrom (int atomIndex);
    void layOutAll();
    void placeLongWord (const Atom& atom, float& x, Row& row, float wrapWidth);
    void finishRow (Row& row, int end);
    void textChanged();
    void updateContentSize();
    void updateLayoutForWidth();
    void scrollToCaret();

    float getWrapWidth() const;
    juce::Point<int> getTextOrigin() const;
    int rowAtY (float y) const;
    int rowOfIndex (int index) const;
    int pieceEnd (int row) const;
    float indexToX (const Piece& piece, int index) const;
    int xToIndex (const Piece& piece, float x) const;
    int indexAtTextPosition (float x, float y) const;
    void drawRows (juce::Graphics&, juce::Rectangle<int> clip) const;
    void showMenu();

    std::vector<juce::juce_wchar> chars;
    std::vector<Section> sections;
    std::vector<Atom> atoms;
    std::vector<Piece> pieces;
    std::vector<Row> rows;
    int lastParagraphAtom = 0;          // first atom after the last line break
    int lastParagraphRow = 0;
    float laidOutWidth = -1.0f;
    mutable juce::String textCache;
    mutable bool textCacheValid = true;

    juce::Font currentFont;
    int caret = 0;
    juce::Range<int> selection;
    int dragAnchor = -1;

    std::unique_ptr<Content> content;
    std::unique_ptr<Scroller> viewport;

    static constexpr int leftIndent = 4, topIndent = 4, rightEdgeSpace = 2;
    static inline const juce::BorderSize<int> border { 1, 1, 1, 3 };   // top, left, bottom, right

    JUCE_DECLARE_NON_COPYABLE (TreskTextEditor)
};
