#include "TreskWidgetFixture.h"
