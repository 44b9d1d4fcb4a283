#pragma once
#include "storage/Low.h"
