#pragma once

// Registers the images of the window's chrome (tab, status and tool bars)
// from the core library; safe to call any number of times.
void initWindowChromeResources();
