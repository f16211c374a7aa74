#include "model/ModelCodec.h"
