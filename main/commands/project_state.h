// Whether a project window is open. The project window sets it when it loads
// and clears it when it unloads; the split of "File Open Image" and "File
// Retrieve Image" reads their image window only while it is set.
#pragma once

extern bool ProjectOpen;
