#include "model/Enums.h"
