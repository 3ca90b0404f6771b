// clang-format off
//MultiBandEQ presets 
 typedef enum 
{ 
    MultiBandEQPresets_Main_Rock = 0, 
    MultiBandEQPresets_Main_JazzClub_2 = 1, 
    MultiBandEQPresets_Main_ = 2, 
} MultiBandEQPresets_Main_t; 
 //Used in: Zelvo_MultiBandEQ_loadPreset() as 'index' 
