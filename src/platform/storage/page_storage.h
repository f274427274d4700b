#pragma once
// In a browser the data folder is an in-memory copy of the page's IndexedDB database: after each commit the
// page is asked to write it back (the page also does when it is hidden, and tells the player once when the
// browser refuses or is full). Elsewhere the file on disk is already durable and this does nothing.
namespace jp {

// Asks the page to copy the data folder to its lasting storage soon (several asks in one frame make one).
void PersistToPage();

}  // namespace jp
