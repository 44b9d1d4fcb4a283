#pragma once
#include "ui/common/W.h"
