#pragma once
// Temporary: the shape of the asset list that start-up loads, until the definition area is built.

class AssetList {
  public:
    int Load(const char* file_name);
};

extern AssetList asset_list;
