This file is no volume.
