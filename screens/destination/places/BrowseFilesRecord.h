// The file list's record lives with the file list (screens/html/documents/).
#pragma once
#include "screens/html/documents/BrowseFilesRecord.h"
