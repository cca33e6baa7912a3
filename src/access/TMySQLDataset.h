#pragma once

#include "access/TMySQLDatasetBase.h"
#include "access/TMySQLFields.h"

// The record set the windows use: TMySQLDatasetBase with its template, macro
// and editing properties (all of them live in the base here).
class TMySQLDataset : public TMySQLDatasetBase
{
public:
    TMySQLDataset() = default;
};
