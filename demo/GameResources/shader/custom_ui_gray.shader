{"name": "Custom/UI-Gray", "renderQueue": 3000, "properties": [{"name": "_MainTex", "type": "Texture"}, {"name": "_Color", "type": "Color"}]}
