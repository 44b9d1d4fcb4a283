#pragma once
#include "ui/common/W.h"
#include "catalogues/A.h"
