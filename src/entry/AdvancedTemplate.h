#pragma once

namespace common {
struct AppState;
}

namespace entry {

// Edit Advanced Template: opens the open set's product template in the label-design program,
// first making it from the product's page set-up when the product has none yet. The editor
// runs on its own; this returns at once.
void editAdvancedTemplate(common::AppState &st);

} // namespace entry
