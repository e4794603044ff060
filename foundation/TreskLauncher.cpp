/*
 * Decides by its scheme, ignoring case and outer blanks, whether a URL may be opened.
 */
#include "foundation/TreskLauncher.h"

bool TreskLauncher::isAllowedUrl (const juce::String& url)
{
    const auto trimmed = url.trim();
    const auto scheme = trimmed.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (! trimmed.containsChar (':'))
        return false;

    if (scheme == "http" || scheme == "https")
        return trimmed.substring (scheme.length()).startsWith ("://") && trimmed.length() > scheme.length() + 3;

    return scheme == "mailto" && trimmed.length() > scheme.length() + 1;
}
