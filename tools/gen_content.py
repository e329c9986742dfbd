#!/usr/bin/env python3
"""Writes Catwalk Crown's authored catalogues and the assets they address.

Usage: tools/gen_content.py [--out CONTENT_DIR]      (default: the repo's content/)

Output is deterministic: running it twice writes the same bytes. Catalogues go to
content/Catalogue/*.json (one JSON object per file, members named as the record fields,
enumerations as their numbers; see src/records/catalogue_loader.h). Every address a catalogue
names, and every address the game builds from catalogue numbers, gets a file:

  *.prefab  JSON template tree: {"name": str, "children": [node, ...], "components": []};
            a child node has the same shape. Item templates are "<Slot>/<itemName>.prefab"
            and their "name" is the item's inventory name; the root carries the "Item"
            component (slot, material or model, hidden regions, card picture) and, for items
            that move, an "Animator". Their parts are MeshRenderers made by
            tools/item_shapes.py, which says on which rig node each slot is worn. Shoes carry
            one child holding the left and the right shoe; effect-slot items carry one child
            for the particles and a glowing charm. Maps and signboards come from
            tools/stage_shapes.py, the queen road's pieces from tools/road_shapes.py, the
            cosmetic effects from tools/effect_shapes.py.
  *.mat     JSON material: {"name": str, "color": [r, g, b, a]} with components in 0..1; a
            face material shows its picture instead ("texture").
  *.clip.json, *.controller.json  the figure's animations and the animator controllers, from
            tools/anim_clips.py (Anim/).
  *.png     pictures are drawn by another tool and never overwritten here: a picture address
            with no file yet gets a 4 x 4 solid-colour stand-in so the catalogue stays whole.

The sounds under Audio/ and Catalogue/AudioClips.json, which names them, are made by
tools/gen_audio.py; this script leaves both alone. It keeps the clip names and the maps that
tool reads (CLIP_NAMES, MAPS).

Only the Python 3 standard library is used.
"""

import argparse
import colorsys
import hashlib
import json
import os
import re
import struct
import zlib

import anim_clips
import effect_shapes
import item_shapes
import road_shapes
import stage_shapes

# ---------------------------------------------------------------------------------------------
# Enumerations (numeric values are stored in the catalogues)

SLOTS = ["FullDress", "Shirt", "Skirt", "Hair", "Glass", "Shoe", "Hat", "Neck", "Wing", "Effect"]
SLOT = {name: i for i, name in enumerate(SLOTS)}
MODEL_FREE, MODEL_RUBY, MODEL_ADS = 0, 1, 2
EFFECT_TYPES = ["Body", "Blink", "Foot"]
REWARD_RUBY, REWARD_ITEM, REWARD_EFFECT = 0, 1, 2
CLIP_NAMES = [
    "ButtonClick", "Top1", "Top2", "Lose", "TimeUp", "AddRuby", "UnlockNewMap",
    "UnlockNewConcept", "UnlockNameTag", "EquipItem", "Gorgeous", "Perfect", "Stunning",
    "Wonderful", "Amazing", "Attractive", "Elegant", "Great", "Cool", "Good", "Nice", "Pretty",
    "Fine", "NotBad", "Wow", "UpgradeLike", "UpgradeRuby",
]
CLIP = {name: i for i, name in enumerate(CLIP_NAMES)}

# ---------------------------------------------------------------------------------------------
# Content: topics with one (slot, four items in rising worth) pair per choosing round

TOPICS = [
    ("beach", "Summer Beach", 0.13, [
        ("Hat", ["straw_cap", "bucket_hat", "sun_visor", "giant_sunhat"]),
        ("Glass", ["round_shades", "sport_shades", "heart_shades", "starfish_shades"]),
        ("FullDress", ["striped_swimsuit", "sarong_dress", "ruffle_swimsuit", "seashell_gown"]),
        ("Hair", ["wet_bob", "beach_waves", "flower_braid", "mermaid_locks"]),
        ("Shoe", ["flip_flops", "jelly_sandals", "cork_wedges", "seashell_heels"]),
        ("Effect", ["sea_spray", "bubble_trail", "sunbeam_glow", "wave_splash"]),
    ]),
    ("gala", "Gala Night", 0.78, [
        ("FullDress", ["satin_slip", "velvet_gown", "sequin_mermaid", "diamond_ballgown"]),
        ("Hair", ["sleek_bun", "hollywood_curls", "crystal_updo", "tiara_chignon"]),
        ("Neck", ["silver_chain", "pearl_strand", "ruby_pendant", "diamond_riviere"]),
        ("Glass", ["clear_frames", "cat_eye_frames", "gold_lorgnette", "jeweled_masquerade"]),
        ("Shoe", ["black_pumps", "satin_heels", "glitter_stilettos", "crystal_slippers"]),
        ("Wing", ["organza_wings", "swan_wings", "peacock_wings", "firebird_wings"]),
    ]),
    ("street", "Street Style", 0.55, [
        ("Shirt", ["graphic_tee", "denim_jacket", "oversized_hoodie", "neon_bomber"]),
        ("Skirt", ["cargo_shorts", "ripped_jeans", "plaid_mini", "holographic_skirt"]),
        ("Hat", ["beanie", "snapback", "bucket_hat", "designer_cap"]),
        ("Glass", ["wire_frames", "shield_shades", "visor_shades", "led_shades"]),
        ("Shoe", ["canvas_sneakers", "high_tops", "chunky_trainers", "gold_sneakers"]),
        ("Hair", ["messy_bun", "space_buns", "box_braids", "neon_braids"]),
    ]),
    ("office", "Office Chic", 0.60, [
        ("Shirt", ["plain_blouse", "silk_blouse", "tailored_blazer", "power_suit_jacket"]),
        ("Skirt", ["pleated_skirt", "pencil_skirt", "wide_trousers", "designer_pencil"]),
        ("Glass", ["reading_glasses", "tortoise_frames", "gold_rims", "smart_glasses"]),
        ("Hair", ["low_ponytail", "neat_bob", "french_twist", "executive_waves"]),
        ("Shoe", ["ballet_flats", "loafers", "slingbacks", "red_sole_heels"]),
        ("Neck", ["lanyard", "silk_scarf", "pearl_necklace", "gold_collar"]),
    ]),
    ("fairy", "Fairy Tale", 0.85, [
        ("FullDress", ["peasant_dress", "flower_frock", "rose_gown", "starlight_gown"]),
        ("Hair", ["braided_crown", "tower_braid", "rose_waves", "starry_tresses"]),
        ("Wing", ["paper_wings", "butterfly_wings", "dragonfly_wings", "pixie_glow_wings"]),
        ("Hat", ["flower_wreath", "pointy_hennin", "silver_tiara", "enchanted_crown"]),
        ("Shoe", ["wooden_clogs", "ribbon_flats", "glass_slippers", "moonbeam_heels"]),
        ("Effect", ["firefly_swirl", "petal_drift", "star_sparkle", "fairy_dust_storm"]),
    ]),
    ("rock", "Rock Star", 0.0, [
        ("Shirt", ["band_tee", "studded_vest", "leather_jacket", "flame_jacket"]),
        ("Skirt", ["torn_leggings", "tartan_kilt", "leather_pants", "chain_skirt"]),
        ("Hair", ["spiky_crop", "mohawk", "rocker_mullet", "electric_shag"]),
        ("Glass", ["aviators", "round_rock_shades", "star_shades", "flame_shades"]),
        ("Shoe", ["combat_boots", "studded_boots", "platform_boots", "guitar_heels"]),
        ("Neck", ["chain_choker", "spike_collar", "pick_pendant", "diamond_skull_chain"]),
    ]),
    ("winter", "Winter Wonderland", 0.52, [
        ("FullDress", ["knit_dress", "puffer_dress", "fur_trim_dress", "ice_queen_gown"]),
        ("Hat", ["bobble_hat", "earmuffs", "fur_hat", "snowflake_crown"]),
        ("Glass", ["snow_goggles", "frosted_shades", "mirror_goggles", "crystal_frost_shades"]),
        ("Shoe", ["snow_boots", "fur_boots", "ice_skates", "crystal_boots"]),
        ("Wing", ["snow_angel_wings", "frost_wings", "aurora_wings", "blizzard_wings"]),
        ("Effect", ["snowfall", "frost_mist", "diamond_dust", "aurora_swirl"]),
    ]),
    ("disco", "Retro Disco", 0.92, [
        ("Shirt", ["ruffle_shirt", "sequin_top", "halter_top", "mirrorball_top"]),
        ("Skirt", ["flare_pants", "velvet_bellbottoms", "lame_shorts", "glitter_flares"]),
        ("Hair", ["feathered_hair", "afro_puff", "big_curls", "glitter_afro"]),
        ("Glass", ["tinted_squares", "oversized_rounds", "rainbow_shades", "mirrorball_shades"]),
        ("Shoe", ["platform_shoes", "roller_skates", "glitter_platforms", "light_up_platforms"]),
        ("Neck", ["peace_pendant", "bead_layers", "gold_medallion", "mirror_chain"]),
    ]),
    ("garden", "Garden Party", 0.30, [
        ("FullDress", ["gingham_dress", "floral_sundress", "tea_dress", "rose_garden_gown"]),
        ("Hat", ["sun_bonnet", "floppy_hat", "flower_fascinator", "peacock_fascinator"]),
        ("Glass", ["lemon_shades", "daisy_shades", "butterfly_shades", "rose_gold_shades"]),
        ("Shoe", ["garden_wellies", "espadrilles", "bow_heels", "flower_heels"]),
        ("Wing", ["leaf_wings", "bumblebee_wings", "monarch_wings", "blossom_wings"]),
        ("Hair", ["loose_waves", "daisy_braid", "ribbon_curls", "blossom_updo"]),
    ]),
    ("space", "Space Explorer", 0.68, [
        ("FullDress", ["flight_suit", "silver_jumpsuit", "nebula_dress", "galaxy_gown"]),
        ("Hat", ["antenna_headband", "astronaut_helmet", "orbit_halo", "comet_crown"]),
        ("Glass", ["visor", "hologram_visor", "star_map_shades", "supernova_shades"]),
        ("Shoe", ["moon_boots", "magnet_boots", "rocket_boots", "stardust_heels"]),
        ("Wing", ["solar_panels", "jet_pack", "comet_wings", "galaxy_wings"]),
        ("Effect", ["orbit_rings", "meteor_shower", "nebula_cloud", "supernova_burst"]),
    ]),
    ("idol", "Pop Idol", 0.90, [
        ("Shirt", ["crop_top", "sequin_jacket", "stage_top", "spotlight_jacket"]),
        ("Skirt", ["tennis_skirt", "pleated_mini", "sparkle_shorts", "stage_tutu"]),
        ("Hair", ["twin_tails", "pastel_bob", "rainbow_ponytail", "starlight_waves"]),
        ("Hat", ["cat_ear_headband", "pastel_beret", "heart_headset", "star_tiara"]),
        ("Shoe", ["ankle_boots", "platform_sneakers", "glitter_boots", "star_heels"]),
        ("Effect", ["confetti", "light_sticks", "heart_burst", "fireworks"]),
    ]),
    ("royal", "Royal Ball", 0.12, [
        ("FullDress", ["velvet_cape_dress", "brocade_gown", "crinoline_gown", "coronation_gown"]),
        ("Hair", ["ringlets", "crown_braid", "pearl_updo", "royal_cascade"]),
        ("Hat", ["ribbon_headband", "jeweled_comb", "silver_tiara", "imperial_crown"]),
        ("Glass", ["monocle", "lorgnette", "gold_mask", "jeweled_mask"]),
        ("Shoe", ["satin_slippers", "buckle_heels", "pearl_heels", "golden_slippers"]),
        ("Wing", ["lace_wings", "gilded_wings", "phoenix_wings", "royal_swan_wings"]),
    ]),
    ("sports", "Sports Day", 0.36, [
        ("Shirt", ["jersey_tee", "track_jacket", "varsity_jacket", "champion_jacket"]),
        ("Skirt", ["gym_shorts", "track_pants", "tennis_pleats", "gold_medal_skirt"]),
        ("Hat", ["sweatband", "baseball_cap", "sport_visor_cap", "trophy_crown"]),
        ("Glass", ["clear_goggles", "wrap_shades", "mirror_visor", "laser_visor"]),
        ("Shoe", ["running_shoes", "court_sneakers", "spike_shoes", "golden_sneakers"]),
        ("Hair", ["sporty_ponytail", "headband_bob", "braided_buns", "victory_braids"]),
    ]),
    ("safari", "Safari Trek", 0.09, [
        ("Shirt", ["khaki_shirt", "utility_vest", "explorer_jacket", "leopard_jacket"]),
        ("Skirt", ["khaki_shorts", "cargo_pants", "wrap_skirt", "zebra_skirt"]),
        ("Hat", ["bush_cap", "pith_helmet", "wide_safari_hat", "lion_mane_crown"]),
        ("Glass", ["field_glasses", "amber_shades", "binocular_goggles", "tiger_eye_shades"]),
        ("Shoe", ["trail_boots", "suede_boots", "ranger_boots", "gold_trek_boots"]),
        ("Neck", ["compass_cord", "bead_necklace", "tooth_pendant", "emerald_collar"]),
    ]),
    ("candy", "Candy Land", 0.92, [
        ("FullDress", ["bubblegum_dress", "cupcake_dress", "lollipop_gown", "sugar_palace_gown"]),
        ("Hair", ["cotton_candy_bob", "candy_curls", "swirl_pigtails", "rainbow_sugar_updo"]),
        ("Hat", ["gumdrop_beanie", "cupcake_hat", "candy_bow_hat", "lollipop_crown"]),
        ("Shoe", ["jelly_flats", "candy_sneakers", "licorice_heels", "sugar_crystal_heels"]),
        ("Neck", ["candy_bead_chain", "gum_pearls", "heart_candy_pendant", "sugar_jewel_collar"]),
        ("Effect", ["sprinkle_rain", "candy_hearts", "sugar_stars", "rainbow_swirl"]),
    ]),
    ("ocean", "Under the Sea", 0.53, [
        ("FullDress", ["wave_dress", "coral_dress", "jellyfish_gown", "pearl_queen_gown"]),
        ("Hair", ["sea_bob", "kelp_waves", "shell_braid", "ocean_locks"]),
        ("Hat", ["sailor_cap", "coral_headband", "shell_bonnet", "trident_crown"]),
        ("Neck", ["rope_cord", "sea_pearls", "starfish_pendant", "pearl_riviere"]),
        ("Shoe", ["deck_shoes", "coral_sandals", "pearl_wedges", "mermaid_heels"]),
        ("Wing", ["fin_wings", "manta_wings", "angel_fish_wings", "tidal_wings"]),
    ]),
    ("spooky", "Spooky Night", 0.78, [
        ("FullDress", ["ghost_dress", "witch_dress", "bat_gown", "vampire_queen_gown"]),
        ("Hat", ["cat_ears", "witch_hat", "spider_fascinator", "pumpkin_crown"]),
        ("Glass", ["round_specs", "cat_eye_specs", "bat_mask", "glowing_masquerade"]),
        ("Shoe", ["buckle_boots", "spider_flats", "coffin_heels", "ghost_glow_heels"]),
        ("Wing", ["bat_wings", "raven_wings", "moth_wings", "phantom_wings"]),
        ("Effect", ["mist_swirl", "bat_flutter", "ghost_lights", "moon_storm"]),
    ]),
    ("wedding", "Wedding Day", 0.14, [
        ("FullDress", ["lace_dress", "tulle_dress", "mermaid_bridal", "cathedral_gown"]),
        ("Hair", ["soft_bun", "bridal_waves", "pearl_braid", "veil_cascade"]),
        ("Hat", ["flower_pin", "lace_headband", "pearl_tiara", "diamond_crown"]),
        ("Neck", ["fine_chain", "pearl_choker", "heart_pendant", "diamond_collar"]),
        ("Shoe", ["satin_flats", "lace_pumps", "pearl_heels", "crystal_heels"]),
        ("Effect", ["rice_toss", "rose_petals", "dove_feathers", "golden_hearts"]),
    ]),
    ("western", "Wild West", 0.06, [
        ("Shirt", ["plaid_shirt", "fringe_vest", "suede_jacket", "sheriff_jacket"]),
        ("Skirt", ["denim_shorts", "bootcut_jeans", "prairie_skirt", "rodeo_skirt"]),
        ("Hat", ["bandana", "straw_cowgirl_hat", "felt_cowgirl_hat", "silver_star_hat"]),
        ("Glass", ["dusty_shades", "aviator_specs", "star_tint_shades", "gold_sheriff_shades"]),
        ("Shoe", ["ankle_boots", "roper_boots", "cowgirl_boots", "spur_boots"]),
        ("Neck", ["bolo_tie", "turquoise_beads", "horseshoe_pendant", "silver_medallion"]),
    ]),
    ("ballet", "Ballet Recital", 0.97, [
        ("FullDress", ["practice_leotard", "wrap_leotard", "romantic_tutu", "swan_queen_tutu"]),
        ("Hair", ["neat_bun", "ribbon_bun", "flower_bun", "feather_crown_bun"]),
        ("Hat", ["satin_band", "flower_band", "feather_headpiece", "swan_tiara"]),
        ("Neck", ["ribbon_choker", "pearl_drop", "swan_pendant", "crystal_collar"]),
        ("Shoe", ["ballet_slippers", "pointe_shoes", "ribbon_pointes", "crystal_pointes"]),
        ("Wing", ["tulle_wings", "swan_feather_wings", "silver_swan_wings", "black_swan_wings"]),
    ]),
    ("cyber", "Cyber City", 0.58, [
        ("Shirt", ["mesh_top", "vinyl_crop", "circuit_jacket", "hologram_jacket"]),
        ("Skirt", ["vinyl_shorts", "cargo_joggers", "circuit_skirt", "laser_skirt"]),
        ("Hair", ["blue_bob", "neon_buns", "circuit_braids", "laser_waves"]),
        ("Glass", ["slit_shades", "cyber_visor", "pixel_shades", "hologram_visor"]),
        ("Shoe", ["tech_sneakers", "glow_boots", "magnet_platforms", "neon_heels"]),
        ("Effect", ["data_stream", "pixel_burst", "neon_grid", "glitch_storm"]),
    ]),
    ("tropical", "Tropical Island", 0.42, [
        ("FullDress", ["palm_sundress", "hibiscus_dress", "sarong_gown", "orchid_gown"]),
        ("Hair", ["flower_tuck", "island_waves", "hibiscus_braid", "orchid_cascade"]),
        ("Hat", ["palm_visor", "flower_crown", "feather_headdress", "sunset_crown"]),
        ("Neck", ["shell_cord", "flower_lei", "coconut_pendant", "orchid_lei"]),
        ("Shoe", ["palm_sandals", "woven_wedges", "raffia_heels", "sunset_heels"]),
        ("Wing", ["palm_leaf_wings", "parrot_wings", "toucan_wings", "paradise_wings"]),
    ]),
    ("boho", "Boho Festival", 0.11, [
        ("Shirt", ["peasant_blouse", "crochet_top", "fringe_jacket", "embroidered_kimono"]),
        ("Skirt", ["denim_cutoffs", "tiered_skirt", "paisley_maxi", "mirror_work_skirt"]),
        ("Hair", ["loose_braid", "boho_waves", "flower_braids", "festival_crown_braid"]),
        ("Hat", ["head_scarf", "felt_fedora", "daisy_crown", "feather_crown"]),
        ("Glass", ["round_tints", "hexagon_tints", "heart_tints", "sunburst_shades"]),
        ("Neck", ["leather_cord", "bead_layers", "moon_pendant", "turquoise_collar"]),
    ]),
    ("ski", "Ski Resort", 0.62, [
        ("FullDress", ["fleece_onesie", "ski_suit", "quilted_dress", "glacier_gown"]),
        ("Hat", ["knit_headband", "pompom_beanie", "fur_trapper", "glacier_crown"]),
        ("Glass", ["ski_goggles", "mirror_ski_goggles", "glacier_goggles", "aurora_goggles"]),
        ("Shoe", ["apres_boots", "ski_boots", "fur_snow_boots", "glacier_boots"]),
        ("Neck", ["knit_scarf", "fleece_snood", "snowflake_pendant", "ice_crystal_collar"]),
        ("Effect", ["powder_snow", "cold_breath", "ice_glitter", "avalanche_sparkle"]),
    ]),
    ("circus", "Circus Show", 0.0, [
        ("Shirt", ["striped_top", "ringmaster_vest", "tailcoat_jacket", "spotlight_tailcoat"]),
        ("Skirt", ["striped_shorts", "harem_pants", "ruffle_skirt", "star_tutu"]),
        ("Hat", ["clown_nose_band", "mini_top_hat", "ringmaster_hat", "starburst_top_hat"]),
        ("Glass", ["joke_glasses", "star_specs", "diamond_mask", "spotlight_mask"]),
        ("Shoe", ["clown_shoes", "acrobat_slippers", "tightrope_heels", "spotlight_boots"]),
        ("Effect", ["popcorn_pop", "juggling_balls", "ribbon_twirl", "big_top_fireworks"]),
    ]),
    ("desert", "Desert Mirage", 0.1, [
        ("FullDress", ["linen_kaftan", "sand_dress", "dune_gown", "mirage_gown"]),
        ("Hair", ["wrapped_bun", "desert_waves", "beaded_braid", "golden_locks"]),
        ("Hat", ["sun_wrap", "linen_turban", "coin_headpiece", "golden_sun_crown"]),
        ("Neck", ["cord_amulet", "coin_beads", "scarab_pendant", "golden_collar"]),
        ("Shoe", ["leather_sandals", "strappy_sandals", "gold_cuff_heels", "mirage_heels"]),
        ("Wing", ["sand_wings", "falcon_wings", "sun_wings", "mirage_wings"]),
    ]),
    ("rainy", "Rainy Day", 0.6, [
        ("Shirt", ["rain_poncho", "trench_coat_top", "raincoat", "rainbow_raincoat"]),
        ("Skirt", ["denim_skirt", "leggings", "puddle_skirt", "rainbow_skirt"]),
        ("Hat", ["rain_hood_band", "rain_bucket_hat", "sou_wester", "cloud_crown"]),
        ("Glass", ["clear_specs", "drop_shades", "cloud_shades", "rainbow_shades"]),
        ("Shoe", ["rain_boots", "polka_wellies", "puddle_boots", "rainbow_boots"]),
        ("Effect", ["drizzle", "puddle_splash", "rain_sparkle", "rainbow_arc"]),
    ]),
    ("picnic", "Picnic Park", 0.27, [
        ("FullDress", ["cotton_dress", "cherry_dress", "daisy_sundress", "meadow_gown"]),
        ("Hair", ["side_braid", "picnic_waves", "bow_ponytail", "meadow_crown_braid"]),
        ("Hat", ["gingham_scarf", "straw_boater", "cherry_hat", "sunflower_crown"]),
        ("Glass", ["cherry_shades", "strawberry_shades", "sunflower_shades", "ladybug_shades"]),
        ("Shoe", ["canvas_flats", "cherry_sandals", "bow_wedges", "daisy_heels"]),
        ("Neck", ["daisy_chain", "cherry_beads", "strawberry_pendant", "sunflower_collar"]),
    ]),
    ("masque", "Masquerade Ball", 0.82, [
        ("FullDress", ["silk_sheath", "taffeta_gown", "feather_mermaid", "midnight_ballgown"]),
        ("Hair", ["low_chignon", "silk_curls", "feather_updo", "jeweled_cascade"]),
        ("Glass", ["lace_mask", "feather_mask", "venetian_mask", "golden_masquerade"]),
        ("Neck", ["velvet_ribbon", "jet_beads", "cameo_pendant", "sapphire_riviere"]),
        ("Shoe", ["velvet_pumps", "lace_heels", "feather_heels", "midnight_slippers"]),
        ("Wing", ["veil_wings", "raven_feather_wings", "midnight_wings", "starlit_wings"]),
    ]),
    ("hero", "Super Hero", 0.0, [
        ("Shirt", ["logo_tee", "hero_bodysuit", "armor_top", "titan_armor"]),
        ("Skirt", ["hero_shorts", "hero_leggings", "armor_skirt", "titan_skirt"]),
        ("Hat", ["hero_headband", "winged_helmet", "star_mask_band", "titan_crown"]),
        ("Glass", ["hero_mask", "x_ray_visor", "laser_goggles", "titan_visor"]),
        ("Shoe", ["hero_boots", "jet_boots", "armor_boots", "titan_boots"]),
        ("Wing", ["hero_cape", "jet_wings", "lightning_wings", "titan_wings"]),
    ]),
]

# Runway maps: (city, 0-based topic indexes the map unlocks).
MAPS = [
    ("Paris", [0, 1, 2, 12, 13]),
    ("Milan", [3, 4, 14, 15, 16]),
    ("New York", [5, 6, 17, 18, 19]),
    ("Tokyo", [7, 8, 20, 21, 22]),
    ("London", [9, 10, 23, 24, 25]),
    ("Seoul", [11, 26, 27, 28, 29]),
]
FIXED_TOPICS = [1, 2, 3, 1, 2]  # 1-based topic numbers of plays 1 to 5
# 1-based, in the order wins unlock them: every topic after the fixed ones, the first twelve's
# first, then the rest alternating between the maps.
UNLOCK_TOPIC = [4, 6, 8, 10, 12, 5, 7, 9, 11, 13, 16, 19, 22, 25, 28, 14, 17, 20, 23, 26, 29,
                15, 18, 21, 24, 27, 30]

# Reaction tiers: 0 for score 5, 1 for 3 and 4, 2 for 2, 3 for 1.
REACTION_TIERS = [
    ["Gorgeous", "Perfect", "Stunning", "Amazing"],
    ["Wonderful", "Attractive", "Elegant", "Great"],
    ["Cool", "Good", "Nice", "Pretty"],
    ["Fine", "NotBad", "Wow"],
]

# Models in id order: (name, unlock type, skin tone index, hue). Ids 0-2 are owned at start.
MODELS = [
    ("Ava", MODEL_FREE, 0, 0.95), ("Bella", MODEL_FREE, 2, 0.58), ("Chloe", MODEL_FREE, 4, 0.33),
    ("Daisy", MODEL_RUBY, 1, 0.15), ("Emma", MODEL_RUBY, 3, 0.75), ("Fiona", MODEL_RUBY, 5, 0.05),
    ("Gigi", MODEL_RUBY, 0, 0.45), ("Hana", MODEL_RUBY, 2, 0.88), ("Iris", MODEL_ADS, 4, 0.70),
    ("Jade", MODEL_ADS, 1, 0.40), ("Kiki", MODEL_ADS, 3, 0.10), ("Luna", MODEL_ADS, 5, 0.65),
    ("Maya", MODEL_RUBY, 2, 0.22), ("Nora", MODEL_ADS, 0, 0.52), ("Olivia", MODEL_RUBY, 4, 0.82),
    ("Priya", MODEL_FREE, 3, 0.28), ("Quinn", MODEL_ADS, 1, 0.62), ("Rosa", MODEL_RUBY, 5, 0.98),
    ("Sofia", MODEL_ADS, 2, 0.36), ("Tara", MODEL_RUBY, 0, 0.72), ("Uma", MODEL_ADS, 4, 0.12),
    ("Vera", MODEL_RUBY, 1, 0.48), ("Willow", MODEL_FREE, 5, 0.30), ("Xena", MODEL_ADS, 3, 0.90),
    ("Yara", MODEL_RUBY, 0, 0.08), ("Zoe", MODEL_ADS, 2, 0.55), ("Amara", MODEL_RUBY, 5, 0.78),
    ("Lila", MODEL_ADS, 1, 0.18), ("Mei", MODEL_RUBY, 3, 0.42), ("Nadia", MODEL_ADS, 4, 0.68),
]
# Achievements picture the first twelve models in turn, whatever the roster has grown to.
ACHIEVEMENT_MODELS = 12
SKIN_TONES = [
    (0.99, 0.86, 0.74), (0.95, 0.78, 0.62), (0.87, 0.67, 0.50),
    (0.74, 0.53, 0.37), (0.55, 0.38, 0.26), (0.38, 0.26, 0.18),
]

# Cosmetic effects per type, id = position; claimFrom names the reward that grants one.
EFFECTS = {
    "Body": ["Sparkle Aura", "Heart Cloud", "Rose Petals", "Star Dust", "Butterflies",
             "Golden Glow", "Snow Flurry", "Moon Halo"],
    "Blink": ["Twinkle", "Wink Star", "Lash Glitter", "Heart Eyes", "Rainbow Flash",
              "Diamond Gleam", "Spark Burst", "Petal Flutter"],
    "Foot": ["Flower Steps", "Glitter Trail", "Bubble Steps", "Music Notes", "Fire Steps",
             "Crown Prints", "Frost Steps", "Star Prints"],
}
# Only ids above the bots' 0 to 3, each granted by the reward it names.
CLAIM_FROM = {("Body", 4): "Daily Reward", ("Body", 5): "Daily Reward",
              ("Blink", 4): "Online Reward", ("Blink", 5): "Online Reward",
              ("Foot", 5): "Achievements", ("Foot", 6): "Online Reward"}

# Animation names in id order ("Win {id}", "CatWalk {id}"); the clips are in anim_clips.
WIN_ANIMS = [title for title, _ in anim_clips.WINS]
WALK_ANIMS = [title for title, _, _ in anim_clips.WALKS]

RANK_COUNT = 12  # one name tag per award: first visit, five milestones, a second climb

# ---------------------------------------------------------------------------------------------
# Placeholder asset writers


class Writer:
    def __init__(self, root):
        self.root = root
        self.sizes = {}  # address -> bytes written

    def write(self, address, data):
        path = os.path.join(self.root, *address.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        self.sizes[address] = len(data)
        return address

    def json(self, address, value):
        text = json.dumps(value, indent=2, ensure_ascii=False) + "\n"
        return self.write(address, text.encode("utf-8"))

    def prefab(self, address, name, children=(), components=(), root=None):
        # Lists of numbers (positions, colours, profiles) stay on one line each: item templates
        # are mostly numbers, and a number per line would make them several times longer.
        tree = node(name, children, components)
        if root:
            tree.update(root)
        text = json.dumps(tree, indent=2, ensure_ascii=False)
        text = NUMBER_LIST.sub(lambda m: "[" + join_entries(m.group(1)) + "]", text)
        text = POINT_LIST.sub(lambda m: "[" + join_entries(m.group(1)) + "]", text)
        return self.write(address, (text + "\n").encode("utf-8"))

    def material(self, address, rgb):
        name = address.rsplit("/", 1)[-1].split(".")[0]
        return self.json(address, {"name": name, "color": [round(c, 3) for c in rgb] + [1.0]})

    def face_material(self, address, rgb):
        """A face material: the picture tools/gen_faces.py draws beside it."""
        name = address.rsplit("/", 1)[-1].split(".")[0]
        picture = self.picture(address.rsplit(".", 1)[0] + ".png", rgb)
        return self.json(address, {"name": name, "color": [1.0, 1.0, 1.0, 1.0],
                                   "texture": picture})

    def text(self, address, text):
        return self.write(address, text.encode("utf-8"))

    def picture(self, address, rgb):
        """The address of a picture; a stand-in is written only where no picture is yet."""
        if not os.path.exists(os.path.join(self.root, *address.split("/"))):
            self.write(address, png_bytes(rgb))
        return address


# A JSON list of numbers as json.dumps spreads it over lines, and a list of such lists once
# each is on one line.
NUMBER_LIST = re.compile(r"\[\s*(-?[0-9.e+-]+(?:,\s*-?[0-9.e+-]+)*)\s*\]")
POINT_LIST = re.compile(r"\[\s*(\[[^\[\]]*\](?:,\s*\[[^\[\]]*\])*)\s*\]")


def join_entries(text):
    """The entries of a JSON list's text, spread over lines, on one line: "1, 2" or
    "[1, 2], [3, 4]"."""
    return " ".join(text.split()).replace("[ ", "[").replace(" ]", "]")


def node(name, children=(), components=()):
    return {"name": name, "children": list(children), "components": list(components)}


def png_bytes(rgb, size=4):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    pixel = bytes(int(round(c * 255)) for c in rgb) + b"\xff"
    raw = b"".join(b"\x00" + pixel * size for _ in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def colour(hue, light=0.6, sat=0.65):
    return colorsys.hls_to_rgb(hue % 1.0, light, sat)


def name_hue(name):
    return hashlib.md5(name.encode("utf-8")).digest()[0] / 255.0


# ---------------------------------------------------------------------------------------------
# Catalogue builders


# ---------------------------------------------------------------------------------------------
# Item components

# WhereInvisible values: the body regions an item hides.
REGION = {name: i for i, name in enumerate([
    "Arm_L_1", "Arm_L_2", "Arm_R_1", "Arm_R_2", "Hand_L", "Hand_R", "Leg_L_1", "Leg_L_2",
    "Leg_R_1", "Leg_R_2", "Torso_1", "Torso_2", "Head"])}
ITEM_CONTROLLERS = {"wing": "Anim/Items/Wing.controller.json",
                    "sway": "Anim/Items/Sway.controller.json"}
# Legs worn as a colour on the leg regions: a rigid model would not bend with the knees.
PANTS_WORDS = ("pants", "jeans", "trousers", "leggings", "joggers", "bellbottoms", "flares")
# Plain tops worn as a colour on the torso and arm regions.
TOP_ENDINGS = ("tee", "top", "blouse", "shirt")


def item_component(slot, icon, by_material=None, hidden=()):
    component = {"type": "Item", "whatIsItem": slot, "equipByMaterial": by_material is not None}
    if by_material is not None:
        component["mat"] = by_material
    component.update({"iconImg": icon, "useInvisible": bool(hidden),
                      "whereInvisibles": [REGION[r] for r in hidden]})
    return component


def hidden_regions(slot, word, tier, by_material):
    """The body regions an item's shape covers: a dress hides the torso and thighs (a gown to
    the floor the shins too, which takes the shoes off); a shirt the torso; boots the shins."""
    if slot == "FullDress":
        regions = ["Torso_1", "Torso_2", "Leg_L_1", "Leg_R_1"]
        return regions + (["Leg_L_2", "Leg_R_2"] if tier >= 2 else [])
    if slot == "Shirt" and not by_material:
        return ["Torso_1", "Torso_2"]
    if slot == "Shoe" and item_shapes.has(word, "boot", "wellies", "skates"):
        return ["Leg_L_2", "Leg_R_2"]
    return []


def item_components(w, slot, word, tier, hue, name, icon):
    """The root components of an item template: its Item, and an Animator when it moves."""
    by_material = None
    if ((slot == "Skirt" and item_shapes.has(word, *PANTS_WORDS)) or
            (slot == "Shirt" and tier == 0 and word.endswith(TOP_ENDINGS))):
        pal = item_shapes.Palette(hue, tier)
        by_material = w.material(f"Materials/Items/{name}.mat", pal.main[:3])
    components = [item_component(SLOT[slot], icon, by_material,
                                 hidden_regions(slot, word, tier, by_material))]
    swing = item_shapes.swings(slot, word)
    if swing and by_material is None:
        components.append({"type": "Animator", "controller": ITEM_CONTROLLERS[swing]})
    return components


# ---------------------------------------------------------------------------------------------
# Animations


def write_animations(w):
    """The body's clips and controller and the items' controllers (see tools/anim_clips.py)."""
    for address, clip in anim_clips.body_clips():
        w.text(address, anim_clips.clip_text(clip))
    walks, wins = len(anim_clips.WALKS), len(anim_clips.WINS)
    w.text("Anim/Character.controller.json",
           anim_clips.controller_text(anim_clips.body_controller(walks, wins)))
    wing = anim_clips.flap_clips(*item_shapes.WING_NODES, item_shapes.WING_REST_YAW)
    w.text(ITEM_CONTROLLERS["wing"], anim_clips.controller_text(
        anim_clips.item_controller("Wing", walks, wins, wing)))
    sway = anim_clips.sway_clips(item_shapes.SWAY_NODE)
    w.text(ITEM_CONTROLLERS["sway"], anim_clips.controller_text(
        anim_clips.item_controller("Sway", walks, wins, sway)))


def item_reward_ruby(amount):
    return {"whatIsReward": REWARD_RUBY, "ruby": amount}


def build(root):
    w = Writer(root)
    items = {}  # item name -> (address, icon, topic name)

    # Item templates and their icons: card p of each round is worth more than card p - 1,
    # so the icons get brighter and richer along the round.
    topics = []
    for index, (key, title, hue, rounds) in enumerate(TOPICS):
        topic_items = []
        for slot, words in rounds:
            paths = []
            for tier, word in enumerate(words):
                name = f"{key}_{word}"
                address = f"{slot}/{name}.prefab"
                icon = w.picture(f"Sprites/Items/{name}.png",
                                 colour(hue + 0.04 * tier, 0.45 + 0.1 * tier, 0.4 + 0.15 * tier))
                w.prefab(address, name, item_shapes.item_nodes(slot, word, tier, hue),
                         item_components(w, slot, word, tier, hue, name, icon))
                items[name] = (address, icon, title)
                paths.append(address)
            topic_items.append({"whatIsItem": SLOT[slot], "itemPath": paths})
        topics.append({
            "topicName": title,
            "topicID": index,
            "topicUnlock": False,
            "topicImage": w.picture(f"Sprites/Topics/{key}.png", colour(hue, 0.55)),
            "topicIcon": w.picture(f"Sprites/Topics/{key}_icon.png", colour(hue, 0.7)),
            "topicItem": topic_items,
        })

    lables = []
    for index, slot in enumerate(SLOTS):
        address = w.prefab(f"Lables/lable_{slot}.prefab", f"lable_{slot}",
                           stage_shapes.lable_children(slot, index))
        lables.append({"whatIsItem": SLOT[slot], "prefab": address})
    w.json("Catalogue/Topics.json", {
        "topics": topics,
        "fixedTopics": FIXED_TOPICS,
        "unlockTopic": UNLOCK_TOPIC,
        "lables": lables,
    })

    maps = []
    for k, (city, batch) in enumerate(MAPS):
        number = k + 1
        w.prefab(f"Map/Map_{number}.prefab", f"Map_{number}", stage_shapes.map_children(city))
        slug = city.lower().replace(" ", "_")
        maps.append({
            "mapImg": w.picture(f"Sprites/Maps/{slug}.png", colour(0.1 * k + 0.5, 0.5)),
            "mapImgPopup": w.picture(f"Sprites/Maps/{slug}_popup.png", colour(0.1 * k + 0.5, 0.65)),
            "mapId": number,
            "name": city,
            "topicInMap": batch,
        })
    w.json("Catalogue/Maps.json", {"topicInMap": maps})

    tiers = []
    for t, words in enumerate(REACTION_TIERS):
        reactions = [{"clipName": CLIP[word],
                      "tmpSprite": w.picture(f"Sprites/Reactions/{word}.png",
                                         colour(0.12 + 0.2 * t, 0.6, 0.9))}
                     for word in words]
        tiers.append({"tier": t, "reaction": reactions})
    w.json("Catalogue/Reactions.json", {"itemReactionTMPs": tiers})

    models = []
    for model_id, (name, kind, skin, hue) in enumerate(MODELS):
        slug = name.lower()
        hair = f"Hair/model_{slug}_hair"
        shoes = f"Shoe/model_{slug}_shoes"
        # A model's own hair and shoes are ordinary items of their slots (no round offers
        # them, so no card shows their picture).
        w.prefab(hair + ".prefab", f"model_{slug}_hair", item_shapes.model_hair(hue, model_id),
                 [item_component(SLOT["Hair"], f"Sprites/Items/model_{slug}_hair.png")])
        w.prefab(shoes + ".prefab", f"model_{slug}_shoes", item_shapes.model_shoes(hue, model_id),
                 [item_component(SLOT["Shoe"], f"Sprites/Items/model_{slug}_shoes.png",
                                 hidden=hidden_regions("Shoe", "own", 0, None))])
        models.append({
            "modelID": model_id,
            "modelName": name,
            "modelUiImg": w.picture(f"Sprites/Models/{slug}.png", colour(hue, 0.65)),
            "modelType": kind,
            "skinMat": w.material(f"Materials/Skin/skin_{skin + 1:02d}.mat", SKIN_TONES[skin]),
            "emotionMat": w.face_material(f"Materials/Face/face_{slug}.mat",
                                          colour(hue, 0.85, 0.3)),
            "shirtMat": w.material(f"Materials/Shirt/shirt_{slug}.mat", colour(hue, 0.55)),
            "skirtMat": w.material(f"Materials/Skirt/skirt_{slug}.mat", colour(hue + 0.5, 0.4)),
            "hairPath": hair,
            "shoePath": shoes,
            "modelWalkAnim": f"CatWalk {model_id % len(WALK_ANIMS)}",
            "modelWinAnim": f"Win {model_id % len(WIN_ANIMS)}",
        })
    w.json("Catalogue/Models.json", {"modelData": models})

    effect_items = {}
    effects = []
    made = effect_shapes.effect_prefabs()
    for type_index, type_name in enumerate(EFFECT_TYPES):
        for effect_id, title in enumerate(EFFECTS[type_name]):
            shape_title, shape = made[type_name][effect_id]
            assert shape_title == title, (type_name, effect_id, shape_title, title)
            root = {"components": shape["components"]}
            if "position" in shape:
                root["transform"] = {"position": list(shape["position"])}
            w.prefab(f"{type_name}Effect/ef_{effect_id}.prefab", f"ef_{effect_id}",
                     shape["children"], root=root)
            slug = title.lower().replace(" ", "_")
            record = {
                "effectID": effect_id,
                "effectImg": w.picture(f"Sprites/Effects/{type_name.lower()}_{slug}.png",
                                   colour(name_hue(title), 0.6, 0.8)),
                "effectType": type_index,
                "claimFrom": CLAIM_FROM.get((type_name, effect_id), ""),
            }
            effect_items[(type_name, effect_id)] = record
            effects.append(record)

    def anims(names, prefix, id_field, name_field, img_field):
        out = []
        for i, title in enumerate(names):
            slug = title.lower().replace(" ", "_")
            out.append({
                id_field: i,
                name_field: title,
                img_field: w.picture(f"Sprites/Anims/{prefix}_{slug}.png",
                                 colour(name_hue(title), 0.6)),
            })
        return out

    write_animations(w)
    w.json("Catalogue/Customize.json", {
        "effectItems": effects,
        "winItems": anims(WIN_ANIMS, "win", "winItemID", "winItemName", "winItemImg"),
        "walkItems": anims(WALK_ANIMS, "walk", "walkItemID", "walkItemName", "walkItemImg"),
    })

    def item_reward(name):
        address, icon, title = items[name]
        return {"whatIsReward": REWARD_ITEM, "items": address, "itemIcon": icon,
                "itemTopic": title}

    def effect_reward(type_name, effect_id):
        record = effect_items[(type_name, effect_id)]
        return {"whatIsReward": REWARD_EFFECT, "itemIcon": record["effectImg"],
                "effects": record}

    days = [
        (False, [item_reward_ruby(100)]),
        (False, [item_reward_ruby(150), item_reward("street_gold_sneakers")]),
        (False, [effect_reward("Body", 4)]),
        (True, [item_reward_ruby(300)]),
        (False, [item_reward_ruby(200), item_reward("idol_star_tiara")]),
        (True, [item_reward_ruby(250), effect_reward("Foot", 3)]),
        (True, [item_reward_ruby(1000), item_reward("royal_imperial_crown"),
                effect_reward("Body", 5)]),
    ]
    w.json("Catalogue/DailyReward.json", {"dayRewards": [
        {"needAdsToClaim": ads,
         "iconImg": w.picture(f"Sprites/Daily/day_{d + 1}.png", colour(0.12 + 0.05 * d, 0.6, 0.8)),
         "itemRewardInDays": rewards}
        for d, (ads, rewards) in enumerate(days)]})

    gifts = [
        ([0, 2, 0], [item_reward_ruby(50)]),
        ([0, 5, 0], [item_reward("beach_seashell_heels")]),
        ([0, 10, 0], [effect_reward("Blink", 5)]),
        ([0, 15, 0], [item_reward_ruby(200), effect_reward("Foot", 6)]),
        ([0, 30, 0], [item_reward("gala_crystal_slippers"), item_reward_ruby(100)]),
        ([1, 0, 0], [item_reward_ruby(500), effect_reward("Blink", 4)]),
    ]
    w.json("Catalogue/OnlineReward.json", {"onceOnlineReward": [
        {"onlineRewardIndex": g, "rewardTime": wait, "itemInOnlineReward": rewards}
        for g, (wait, rewards) in enumerate(gifts)]})

    # One achievement per topic id: play the topic 3 times, and own its six featured items
    # (the card-3 item of each round, which a rewarded ad unlocks).
    collect_effects = [("Foot", 5), ("Body", 3), ("Blink", 2)]
    achievements = []
    for index, (key, title, hue, rounds) in enumerate(TOPICS):
        featured = [f"{key}_{words[3]}" for _, words in rounds]
        achievements.append({
            "topicName": title,
            "modelImg": models[index % ACHIEVEMENT_MODELS]["modelUiImg"],
            "collectItem": [items[name][1] for name in featured],
            "collectItemName": featured,
            "giftPlayTime": {"itemRewardInDays": [item_reward_ruby(200)]},
            "giftCollectItem": {"itemRewardInDays": [
                item_reward_ruby(500), effect_reward(*collect_effects[index % 3])]},
        })
    w.json("Catalogue/Achievements.json", {"achievements": achievements})

    # Queen-event road: start, milestone and final pieces, the road and sky pieces the game
    # builds by number, and the rank road of name tags.
    # Their looks and named nodes come from tools/road_shapes.py.
    w.prefab("QueenEvent/StartPoint.prefab", "StartPoint", road_shapes.start_point(),
             root=road_shapes.piece_root((0.0, -0.162, 3.04)))
    w.prefab("QueenEvent/MilestonePoint.prefab", "MilestonePoint",
             road_shapes.milestone_point(), root=road_shapes.piece_root())
    w.prefab("QueenEvent/QueenPoint.prefab", "QueenPoint", road_shapes.queen_point(),
             root=road_shapes.piece_root())
    for piece in range(1, 6):
        w.prefab(f"Road/Road_0{piece}.prefab", f"Road_0{piece}", road_shapes.road(piece - 1),
                 root=road_shapes.piece_root())
    for piece in range(1, 7):
        w.prefab(f"Sky/Sky_0{piece}.prefab", f"Sky_0{piece}", road_shapes.sky(piece - 1))
    ranks = []
    for i in range(RANK_COUNT):
        ranks.append({
            "rank": 100 * i,
            "star": 60 * i * (i + 1),
            "nameTagPath": w.picture(f"Sprites/NameTag/tag_{i + 1:02d}.png",
                                 colour(0.08 * i, 0.55, 0.75)),
        })
    w.json("Catalogue/QueenEvent.json", {
        "startPointPath": "QueenEvent/StartPoint.prefab",
        "middelPointPath": "QueenEvent/MilestonePoint.prefab",
        "lastPointPath": "QueenEvent/QueenPoint.prefab",
        "playerRoadLocalPos": [0.0248, 0.0036, -0.0272],
        "playerPointLocalPos": [0.0066, 0.0032, -0.1524],
        "playerLastPointLocalPos": [0.0081, 0.0038, -0.1514],
        "spawnPosRate": [0.0, -0.081, 1.52],
        "spawnPosConnect": [0.0, 0.0, 5.521],
        "rank": ranks,
    })
    return w


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content"),
                        help="content folder to write (default: the repo's content/)")
    args = parser.parse_args()
    w = build(os.path.normpath(args.out))
    print(f"wrote {len(w.sizes)} files, {sum(w.sizes.values())} bytes, "
          f"under {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
