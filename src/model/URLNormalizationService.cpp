#include "model/URLNormalizationService.h"
