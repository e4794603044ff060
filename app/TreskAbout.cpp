#include "app/TreskAbout.h"

TreskAbout::TreskAbout (TreskManager& m) : owner (m)
{
    setSize (500, 300);
}
