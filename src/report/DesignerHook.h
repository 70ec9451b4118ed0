#pragma once

namespace report {

// Makes "Modifier" of every preview open the designer on the report's template, with the
// datasets the report was handed in its field list; a saved template is read again.
void installDesignerAsDefault();

} // namespace report
