#pragma once

#include "kit/GridModel.h"

// A plain list column: a field under its caption, at a starting width.
inline kit::GridColumn listColumn(const QString& field, const QString& caption, int width) {
    kit::GridColumn column;
    column.field = field;
    column.caption = caption;
    column.width = width;
    return column;
}
