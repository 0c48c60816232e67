#include "meter.h"
