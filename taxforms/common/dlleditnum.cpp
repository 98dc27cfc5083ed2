#include "taxforms/common/dlleditnum.h"
