{"name": "Custom/UI-Gray-Animation", "renderQueue": 3000, "properties": [{"name": "_MainTex", "type": "Texture"}, {"name": "_Color", "type": "Color"}, {"name": "_SetGray", "type": "Int"}]}
