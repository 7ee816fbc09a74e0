// Whether every column mounts all of its cards (a picture export must hold the whole board),
// apart from the export code so that the board does not load the picture libraries.
import { create } from "zustand";

export const useWholeBoard = create<{ whole: boolean }>(() => ({ whole: false }));
