#pragma once

// The videos and picture series that model tags show are shared by picture name and live until the
// graphics shut down; this releases their textures and forgets them.
void free_tag_picture_tables();
