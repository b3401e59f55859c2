#pragma once

// The picture bundles compiled into the program, registered together at
// start, so that a picture named by its ":/" path is there whichever window
// or model asks for it first.
class PictureResources
{
public:
    // Safe to call any number of times.
    static void registerAll();
};
