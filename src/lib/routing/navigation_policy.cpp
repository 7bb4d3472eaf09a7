#include "navigation_policy.h"
