// Anchors the resource library; the compiled-in data files attach to it.
