/*
 * Turns the table into HTML, CSV or XML text, writes it to a file in the temporary folder and has
 * it opened. exportList drives the run: extensionOf turns away unknown kinds, getExportFile picks
 * the target and getExportText builds the text with plain line feeds, which exportList widens to
 * CR LF before writing. A column's name doubles as the property to look up, so the header decides
 * which values appear and in what order.
 */
#include "panel_editor/TreskPanelModulatorList.h"

#include "foundation/TreskDialogs.h"
#include "foundation/TreskHostEnvironment.h"
#include "foundation/TreskLauncher.h"
#include "foundation/TreskLog.h"
#include "foundation/TreskIds.h"
#include "foundation/TreskUtilities.h"

namespace
{
    juce::String escapeHtmlText (const juce::String& text)
    {
        // The ampersand goes first: replaced later, it would catch the entities just made and turn
        // "<" into "&amp;lt;".
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
    }

    /** One CSV field: always quoted, inner quotes doubled. */
    juce::String quoteCsvField (const juce::String& text)
    {
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }

    juce::String extensionOf (int kind)
    {
        switch (kind)
        {
            case TreskPanelModulatorList::exportHtmlItem: return "html";
            case TreskPanelModulatorList::exportCsvItem:  return "txt";
            case TreskPanelModulatorList::exportXmlItem:  return "xml";
            default:                                      return {};
        }
    }

    juce::String tagOr (const juce::String& tag, const juce::String& fallback)
    {
        // An empty text is no valid XML name either, so an unset property also gives the fallback.
        return juce::XmlElement::isValidXmlName (tag) ? tag : fallback;
    }
}

juce::String TreskPanelModulatorList::getExportText (int kind)
{
    auto& header = table->getHeader();
    // HTML shows the visible columns only, while CSV and XML include the hidden ones too. The
    // count and the index lookup below must use the same flag, or positions and columns would not
    // match.
    const bool visibleOnly = kind == exportHtmlItem;

    juce::StringArray columns;
    for (int i = 0; i < header.getNumColumns (visibleOnly); ++i)
        columns.add (header.getColumnName (header.getColumnIdOfIndex (i, visibleOnly)));

    auto cell = [this] (int row, const juce::String& column)
    {
        // An Identifier must not be built from an empty string, so a column without a name looks
        // up the null Identifier.
        return getModulatorPropertyText (getRowModulator (row), column.isNotEmpty() ? juce::Identifier (column)
                                                                                    : juce::Identifier());
    };

    juce::String text;

    if (kind == exportHtmlItem)
    {
        // Every text from the panel is escaped: a name is no markup.
        text << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
             << "\n<HTML>\n\t<HEAD>\n\t\t<TITLE>\n\t\t\tModulator list for "
             << escapeHtmlText (owner.getProperty (TreskIds::name).toString())
             << "\n\t\t</TITLE>\n\t</HEAD>\n\n<BODY>\n<table>\n\t<tr>";

        if (! rows.isEmpty())
            for (auto& column : columns)
                text << "\n\t\t<th>" << escapeHtmlText (column) << "</th>";

        text << "\n\t</tr>";

        for (int row = 0; row < rows.size(); ++row)
        {
            text << "\n\t<tr>";
            for (auto& column : columns)
                text << "\n\t\t<td>" << escapeHtmlText (cell (row, column)) << "</td>";
            text << "\n\t</tr>";
        }

        text << "\n</table>\n\n</BODY>";
    }
    else if (kind == exportCsvItem)
    {
        // Without rows the CSV text is a single line feed, with no line of column names.
        if (rows.isEmpty())
            return "\n";

        // A delimiter that is empty or holds a quote would make the fields
        // run together or break their quoting.
        auto delimiter = owner.getProperty (TreskIds::panelModulatorListCsvDelimiter).toString();
        if (delimiter.isEmpty() || delimiter.containsChar ('"'))
            delimiter = ",";

        juce::StringArray fields;
        for (auto& column : columns)
            fields.add (quoteCsvField (column));
        text << fields.joinIntoString (delimiter) << "\n";

        for (int row = 0; row < rows.size(); ++row)
        {
            fields.clearQuick();
            for (auto& column : columns)
                fields.add (quoteCsvField (cell (row, column)));
            text << fields.joinIntoString (delimiter) << "\n";
        }
    }
    else if (kind == exportXmlItem)
    {
        juce::XmlElement root (tagOr (owner.getProperty (TreskIds::panelModulatorListXmlRoot).toString(),
                                      "treskModulatorList"));
        const auto modulatorTag = tagOr (owner.getProperty (TreskIds::panelModulatorListXmlModulator).toString(),
                                         "treskModulator");

        for (int row = 0; row < rows.size(); ++row)
        {
            auto* element = root.createNewChildElement (modulatorTag);
            // A column whose name cannot be an attribute name, for instance one with a space, is
            // left out of the XML.
            for (auto& column : columns)
                if (juce::XmlElement::isValidXmlName (column))
                    element->setAttribute (juce::Identifier (column), cell (row, column));
        }

        juce::XmlElement::TextFormat format;
        // XmlElement writes CR LF by default; exportList would then turn each into CR CR LF.
        format.newLineChars = "\n";
        text = root.toString (format);
    }

    return text;
}

juce::File TreskPanelModulatorList::getExportFile (const juce::String& extension)
{
    const auto suffix = ".modlist." + extension;
    auto base = owner.getProperty (TreskIds::panelUID).toString();

    // The UID comes from the panel file: it names one file of the folder or none.
    if (! TreskFiles::isSafeName (base) || ! TreskFiles::isSafeName (base + suffix))
        base = "panel";

    return TreskFiles::childOf (TreskHostEnvironment::get().getTemporaryFolder(), base + suffix);
}

void TreskPanelModulatorList::exportList (int kind)
{
    const auto extension = extensionOf (kind);
    if (extension.isEmpty())
        return;

    const auto file = getExportFile (extension);
    const auto text = getExportText (kind).replace ("\n", "\r\n");

    // The byte count leaves out the terminating null, so none ends up in the file.
    if (! TreskFiles::replaceWithData (file, text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        TreskLog::log ("TreskPanelModulatorList::exportList can't write " + file.getFullPathName(), TreskLog::Error);
        return;
    }

    // Without a program for the file the user still learns where it is.
    auto tellWhere = [path = file.getFullPathName()]
    {
        // The path is captured by value, so the message still works if the launcher runs it after
        // exportList has returned.
        TreskDialogs::get().showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Export list",
                                                 "No program opened the exported list. It was written to:\n" + path);
    };

    // The launcher holds the message as its callback; a false return shows it right here.
    if (! TreskLauncher::get().openDocument (file, tellWhere))
        tellWhere();
}
