#pragma once
#include "settings/Set.h"
