#include "model/RussianText.h"
